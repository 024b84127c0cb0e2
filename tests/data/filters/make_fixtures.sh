#!/bin/sh
# Regenerates the office fixtures of the filter tests from their flat-ODF
# sources with LibreOffice (a private profile, so it can run beside another
# LibreOffice). The converted files are committed; run this after editing a source.
set -e
cd "$(dirname "$0")"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
convert() { soffice "-env:UserInstallation=file://$profile" --headless --convert-to "$1" --outdir . "$2"; }
convert docx report.fodt
convert docx memo.fodt
convert pptx deck.fodp
convert xlsx workbook.fods
convert docx settings.fodt
convert pptx settings.fodp
convert xlsx settings.fods
convert pdf report.fodt
convert pdf persian.fodt
