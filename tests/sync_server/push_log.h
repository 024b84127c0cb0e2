#pragma once
// What devices were told about the changes they pushed, and what must hold
// of it however the server lined their pushes up: every accepted change has
// a revision of its own, the accepted changes of a unit form one chain (each
// based on the revision before it), a refused change was based on a revision
// that another accepted change had already built on, and the server holds
// the last change of every chain. The tests and the load benchmark check
// their logs with it.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace lumo::server::testing {

struct PushVerdict {
    std::string unit, text;
    std::int64_t base = 0;
    bool accepted = false;
    std::int64_t revision = 0;  // accepted: its revision; refused: the server's
};

// The push's changes as sent, with the answer's results filled in (in order).
inline void readVerdicts(std::vector<PushVerdict>& sent, const nlohmann::json& results) {
    for (std::size_t i = 0; i < sent.size(); ++i) {
        sent[i].accepted = results.at(i).at("accepted");
        sent[i].revision = results.at(i).at(sent[i].accepted ? "revision" : "server_revision");
    }
}

// The faults of the log against the project as a pull from 0 gives it
// ("changes"); none when everything holds.
inline std::vector<std::string> pushLogFaults(const std::vector<PushVerdict>& log, const nlohmann::json& stored) {
    std::vector<std::string> faults;
    std::map<std::string, std::map<std::int64_t, const PushVerdict*>> chains;  // unit -> revision -> accepted change
    std::set<std::int64_t> revisions;
    for (const PushVerdict& v : log) {
        if (!v.accepted) continue;
        if (!revisions.insert(v.revision).second) faults.push_back("revision " + std::to_string(v.revision) + " given twice");
        chains[v.unit][v.revision] = &v;
    }
    std::map<std::string, std::set<std::int64_t>> builtOn;  // unit -> bases of its accepted changes
    for (const auto& [unit, chain] : chains) {
        std::int64_t previous = 0;
        for (const auto& [revision, v] : chain) {
            if (v->base != previous)
                faults.push_back(unit + " accepted at " + std::to_string(revision) + " on base " + std::to_string(v->base) +
                                 " after " + std::to_string(previous));
            builtOn[unit].insert(v->base);
            previous = revision;
        }
    }
    for (const PushVerdict& v : log)
        if (!v.accepted && (v.revision == v.base || !builtOn[v.unit].count(v.base)))
            faults.push_back(v.unit + " refused on base " + std::to_string(v.base) + " without a competing change");
    if (stored.size() != chains.size())
        faults.push_back(std::to_string(stored.size()) + " units stored, " + std::to_string(chains.size()) + " changed");
    for (const nlohmann::json& unit : stored) {
        const auto chain = chains.find(unit.at("unit_id").get<std::string>());
        if (chain == chains.end() || chain->second.rbegin()->first != unit.at("revision") ||
            chain->second.rbegin()->second->text != unit.at("target_text"))
            faults.push_back(unit.at("unit_id").get<std::string>() + " does not hold its last accepted change");
    }
    return faults;
}

}  // namespace lumo::server::testing
