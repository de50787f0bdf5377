#!/usr/bin/env bash
# Installs the browser suite's npm packages (puppeteer-core, which drives the
# installed Chromium and downloads no browser) into tests/web/node_modules.
set -euo pipefail
cd "$(dirname "$0")/../tests/web"
if [ ! -d node_modules/puppeteer-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
fi
