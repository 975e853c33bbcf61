#!/usr/bin/env bash
# The browser test of build/web/ (tests/web/browser-test.js): installs playwright-core as pinned by
# package-lock.json when it is not there yet, then drives Debian's Chromium.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if [ ! -f build/web/index.html ]; then
  echo "web-test: no web build in build/web; run make web first" >&2
  exit 1
fi
./scripts/install-deps.sh --web
# Exactly what the lock file says, again whenever it changes.
stamp=node_modules/.lairkeep-lock
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json "$stamp"
fi
exec node tests/web/browser-test.js "$@"
