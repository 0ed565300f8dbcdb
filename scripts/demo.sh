#!/usr/bin/env bash
# The main job for now: installs what is missing and builds (scripts/setup.sh), then a short
# demo on a private virtual desktop: deskhand clicks into a GTK text field and types, and the
# field's text is read back. Everything it starts is stopped before it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
exec /usr/bin/python3 scripts/demo.py build
