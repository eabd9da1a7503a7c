#!/usr/bin/env bash
# Adds the texts of every tr() call in the program to each app/translations/*.ts
# catalogue, keeping the translations there, and drops texts no longer in the sources.
# Then fill in the new <translation> elements (linguist, or any editor) and build: the
# catalogues are compiled into the program.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
for ts in app/translations/*.ts; do
  "$lupdate" -silent -locations none -no-obsolete app -ts "$ts"
done
