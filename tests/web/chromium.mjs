// What the web build's browser scripts share: Debian's Chromium launched
// headless by puppeteer-core, and the page folder served from 127.0.0.1.
import fs from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));

// Fails (exit 1) without a Chromium: a browser check that skips proves nothing.
// `extraArgs` are added to the launch; `autoplay` is Chromium's autoplay policy.
export async function launchChromium(who, { extraArgs = [], autoplay = 'no-user-gesture-required' } = {}) {
  const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
  if (!fs.existsSync(chromium)) {
    console.error(`${who}: no Chromium at ${chromium}; scripts/setup-web.sh installs Debian's. FAILED`);
    process.exit(1);
  }
  const args = ['--headless=new', '--disable-gpu', '--enable-unsafe-swiftshader',
                `--autoplay-policy=${autoplay}`, ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const userDataDir = fs.mkdtempSync('/tmp/whisker-beat-chromium-');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir });
  // The profile goes once the browser has closed for good.
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(userDataDir, { recursive: true, force: true, maxRetries: 5 });
  };
  return browser;
}

// scripts/web-serve.mjs on a free port; resolves to { child, url }.
export function servePage(pageDir, extra = []) {
  const child = spawn(process.execPath, [path.join(here, '../../scripts/web-serve.mjs'), pageDir,
                                         '--port', '0', ...extra], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    child.stdout.on('data', d => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
      if (m) resolve({ child, url: `http://127.0.0.1:${m[1]}/` });
    });
    child.on('exit', code => reject(new Error(`web-serve exited ${code}`)));
  });
}

