// The real client against the real server, on both engines: one translator
// with two devices (two data folders of velmora-cli) registers, confirms the
// address through the server's outbox, signs in on both, carries the project
// over in a .lumo package, edits on both, syncs, settles one conflict with
// the local text and one with the server's, and ends with the same texts on
// both devices and the server.

#include "server_process.h"

using namespace lumo::server;
using namespace lumo::server::testing;

namespace {

class TwoDevicesTest : public ::testing::TestWithParam<std::string> {
protected:
    ServerProcess server{GetParam()};
    QTemporaryDir deviceA, deviceB, files;

    ProgramResult cli(const QTemporaryDir& device, const QStringList& args) {
        return runProgram(LUMO_CLI_PATH, args,
                          {{"VELMORA_DATA_DIR", device.path()}, {"VELMORA_CA_CERTS", lumo::test::testTlsIdentity().caPath}});
    }
    ProgramResult account(const QTemporaryDir& device, const QStringList& args) {
        return cli(device, QStringList{"account", "--server", server.baseUrl()} + args);
    }
    Json sync(const QTemporaryDir& device, const QString& projectId, const QStringList& settle = {}) {
        const ProgramResult r = cli(device, QStringList{"sync", projectId, "--server", server.baseUrl(), "--json"} + settle);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return Json::parse(r.out, nullptr, false);
    }
    void edit(const QTemporaryDir& device, const QString& projectId, const QString& rows) {
        const QString path = files.filePath("changes.tsv");
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(rows.toUtf8());
        file.close();
        const ProgramResult r = cli(device, {"project", "apply", projectId, path});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    // unit id -> target text, from the project exported as XLIFF.
    std::map<std::string, std::string> targets(const QTemporaryDir& device, const QString& projectId) {
        const QString out = files.filePath("export.xlf");
        EXPECT_EQ(cli(device, {"project", "export", projectId, "-o", out}).exitCode, 0);
        const ProgramResult segments = cli(device, {"xliff", "segments", out, "--json"});
        std::map<std::string, std::string> texts;
        for (const QString& line : QString::fromStdString(segments.out).split('\n', Qt::SkipEmptyParts)) {
            const Json segment = Json::parse(line.toStdString(), nullptr, false);
            texts[segment.value("unit_id", "")] = segment.value("target", "");
        }
        return texts;
    }
    // unit id -> text as the server holds them.
    std::map<std::string, std::string> serverTexts() {
        std::map<std::string, std::string> texts;
        for (const SqlRow& row : openConnection({server.database})->query("SELECT unit_id, target_text FROM units"))
            texts[row.text(0)] = row.text(1);
        return texts;
    }
};

TEST_P(TwoDevicesTest, EditsOnBothDevicesMeetAndConflictsAreSettledBothWays) {
    ProgramResult r = account(deviceA, {"register", "--email", "Translator@Example.com", "--password", "passphrase1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "verification code sent to translator@example.com\n");
    r = account(deviceA, {"login", "--email", "translator@example.com", "--password", "passphrase1"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(QString::fromStdString(r.err), QStringLiteral("error: ایمیل تأیید نشده است.\n"));
    r = account(deviceA, {"verify", "--email", "translator@example.com", "--code", "000000x"});
    EXPECT_EQ(r.exitCode, 2);
    const std::string code = mailedCode(server.outbox(), "translator@example.com");
    ASSERT_EQ(code.size(), 6u);
    r = account(deviceA, {"verify", "--email", "translator@example.com", "--code", QString::fromStdString(code)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = account(deviceA, {"register", "--email", "translator@example.com", "--password", "passphrase1"});
    EXPECT_EQ(QString::fromStdString(r.err), QStringLiteral("error: این ایمیل قبلاً ثبت شده است؛ از تب «ورود» وارد شوید.\n"));
    for (const QTemporaryDir* device : {&deviceA, &deviceB}) {
        r = account(*device, {"login", "--email", "translator@example.com", "--password", "passphrase1"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    // Device A makes the project and links it; device B opens A's package and syncs with the same server project.
    r = cli(deviceA, {"project", "create", LUMO_TEST_DATA "/sync/book.xlf", "--json"});
    const QString idA = QString::fromStdString(Json::parse(r.out)["id"]);
    EXPECT_EQ(sync(deviceA, idA), Json::parse(R"({"pushed":0,"applied":0,"conflicts":[]})"));
    const QString package = files.filePath("book.lumo");
    ASSERT_EQ(cli(deviceA, {"project", "pack", idA, "-o", package}).exitCode, 0);
    r = cli(deviceB, {"project", "unpack", package, "--json"});
    const QString idB = QString::fromStdString(Json::parse(r.out)["id"]);
    EXPECT_EQ(sync(deviceB, idB), Json::parse(R"({"pushed":0,"applied":0,"conflicts":[]})"));

    edit(deviceA, idA, "u1\t\tفایل را باز کنید.\nu2\t\tذخیره کنید.\nu3\t\tپنجره را ببند.\n");
    edit(deviceB, idB, "u1\t\tپرونده را بگشایید.\nu3\t\tپنجره را ببندید.\n");
    EXPECT_EQ(sync(deviceA, idA)["pushed"], 3);
    Json report = sync(deviceB, idB, {"--keep-local", "u1", "--use-server", "u3"});
    EXPECT_EQ(report["pushed"], 0);
    EXPECT_EQ(report["applied"], 1);  // u2
    EXPECT_EQ(report["conflicts"], Json::parse(R"([
        {"unit_id":"u1","server_text":"فایل را باز کنید.","server_revision":1},
        {"unit_id":"u3","server_text":"پنجره را ببند.","server_revision":3}])"));
    EXPECT_EQ(report["settled"], Json::parse(R"([{"unit_id":"u1","kept":"local"},{"unit_id":"u3","kept":"server"}])"));

    // B's settled local text goes out; A takes it.
    EXPECT_EQ(sync(deviceB, idB), Json::parse(R"({"pushed":1,"applied":0,"conflicts":[]})"));
    EXPECT_EQ(sync(deviceA, idA), Json::parse(R"({"pushed":0,"applied":1,"conflicts":[]})"));
    EXPECT_EQ(sync(deviceB, idB), Json::parse(R"({"pushed":0,"applied":0,"conflicts":[]})"));

    const std::map<std::string, std::string> expected{
        {"u1", "پرونده را بگشایید."}, {"u2", "ذخیره کنید."}, {"u3", "پنجره را ببند."}};
    EXPECT_EQ(serverTexts(), expected);
    std::map<std::string, std::string> onA = targets(deviceA, idA), onB = targets(deviceB, idB);
    onA.erase("u4");
    onB.erase("u4");
    EXPECT_EQ(onA, expected);
    EXPECT_EQ(onB, expected);
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoDevicesTest, ::testing::ValuesIn(kEngines));

}  // namespace
