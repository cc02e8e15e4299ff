// The built site as a whole, in headless chromium: every local link leads
// somewhere, the page installs as an app and reloads and plays with no
// network, a new build replaces the cached one, and axe-core finds no
// accessibility fault in the page as a player meets it (fresh on a desktop
// and a phone, in a game on the clock, in analysis, in the board editor) or
// in the download page.
//
//   node site_test.cjs SITE-DIR NODE-MODULES-DIR
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { checks, launchChromium, serveSite } = require('./browser.cjs');

const [siteDir, modulesDir] = process.argv.slice(2).map((p) => p && path.resolve(p));

const NOT_IN_SITE = '/not-in-the-site';
const waitFor = (page, fn, arg, timeout = 20000) => page.waitForFunction(fn, { timeout, polling: 20 }, arg);
const ready = (page) => waitFor(page, () => document.body.dataset.ready === 'true');

// The same-origin URLs a loaded document refers to, without fragments.
const localReferences = (page, origin) =>
  page.evaluate((origin) => {
    const urls = [];
    for (const e of document.querySelectorAll('a[href], link[href], script[src], img[src], source[src], iframe[src]')) {
      const url = new URL(e.href || e.src, document.baseURI);
      url.hash = '';
      if (url.origin === origin) urls.push(url.href);
    }
    return urls;
  }, origin);

// Each precached copy of `pathname` as [url with its revision, its text].
const cachedCopies = (page, pathname) =>
  page.evaluate(async (pathname) => {
    const copies = [];
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      for (const request of await cache.keys()) {
        if (new URL(request.url).pathname === pathname) copies.push([request.url, await (await cache.match(request)).text()]);
      }
    }
    return copies;
  }, pathname);

async function main() {
  const { writeServiceWorker } = await import(pathToFileURL(path.join(__dirname, '..', 'service-worker.mjs')));
  const site = await serveSite(siteDir);
  const { browser, close } = await launchChromium(modulesDir, 240000);
  let nextBuild = null;

  const problems = [];
  const failedLoads = [];
  browser.on('targetcreated', async (target) => {
    const page = await target.page();
    if (!page) return;
    page.on('console', (m) => {
      // The offline check's own probe of the network fails on purpose.
      if (m.type() === 'error' && !m.location()?.url?.endsWith(NOT_IN_SITE)) problems.push(`console: ${m.text()}`);
    });
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    page.on('response', (r) => r.status() >= 400 && failedLoads.push(`${r.status()} ${r.url()}`));
  });

  const { check, expect, failed } = checks();

  const axeSource = fs.readFileSync(path.join(modulesDir, 'axe-core', 'axe.min.js'), 'utf8');
  const openPage = async (url, viewport = { width: 1280, height: 800 }) => {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.goto(url);
    return page;
  };

  try {
    await check('every local link, source and manifest icon of the built site answers 200', async () => {
      const seen = new Set();
      const broken = [];
      const queue = [`${site.origin}/`];
      while (queue.length) {
        const url = queue.shift();
        if (seen.has(url)) continue;
        seen.add(url);
        const response = await fetch(url);
        if (response.status !== 200) {
          broken.push(`${response.status} ${url}`);
          continue;
        }
        const type = response.headers.get('content-type');
        if (type.startsWith('text/html')) {
          const page = await openPage(url);
          queue.push(...(await localReferences(page, site.origin)));
          await page.close();
        } else if (type.startsWith('application/manifest+json')) {
          const manifest = await response.json();
          for (const ref of [manifest.start_url, ...manifest.icons.map((i) => i.src)]) queue.push(new URL(ref, url).href);
        }
      }
      expect(broken.length === 0, `broken: ${broken.join(', ')}`);
      expect(failedLoads.length === 0, `loads that failed: ${failedLoads.join(', ')}`);
      expect(seen.has(`${site.origin}/download/`), 'the board links no download page');
      console.log(`     ${seen.size} local URLs followed`);
    });

    // The page as a player meets it: fresh, in a game on the clock, in
    // analysis with several lines, with the board editor open.
    const desktop = { width: 1280, height: 800 };
    const phone = { width: 360, height: 640, isMobile: true, hasTouch: true };
    const states = [
      ['the board on a desktop', '/', desktop],
      ['the board on a phone', '/', phone],
      ['a game on the clock', '/', desktop, async (page) => {
        await page.select('#side', 'white');
        await page.select('#control', '5+3');
        await page.click('#new');
        await page.type('#move-input', 'e4');
        await page.keyboard.press('Enter');
        await waitFor(page, () => document.querySelectorAll('#moves .main > .move').length === 2);
      }],
      ['analysis with three lines', '/', phone, async (page) => {
        await page.select('#multipv', '3');
        await page.click('#analyse');
        await waitFor(page, () => document.querySelectorAll('#lines li').length === 3);
      }],
      ['the board editor', '/', desktop, async (page) => {
        await page.click('#open-editor');
        await waitFor(page, () => !document.querySelector('#editor').hidden);
      }],
      ['the download page', '/download/', desktop],
    ];
    for (const [where, url, viewport, setup] of states) {
      await check(`axe-core finds no accessibility fault in ${where}`, async () => {
        const page = await openPage(`${site.origin}${url}`, viewport);
        if (url === '/') await ready(page);
        await setup?.(page);
        await page.evaluate(axeSource);
        const violations = await page.evaluate(async () =>
          (await window.axe.run(document, { resultTypes: ['violations'] })).violations.map(
            (v) => `${v.id} (${v.impact}) at ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`,
          ),
        );
        await page.close();
        expect(violations.length === 0, violations.join('; '));
      });
    }

    let page;
    await check('the page installs: chromium finds its manifest sound once the service worker controls it', async () => {
      page = await openPage(`${site.origin}/`);
      await ready(page);
      await waitFor(page, () => navigator.serviceWorker.controller?.state === 'activated');
      const cdp = await page.createCDPSession();
      const { errors, data } = await cdp.send('Page.getAppManifest');
      expect(data && errors.length === 0, `manifest: ${JSON.stringify(errors)}`);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      expect(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);
      await cdp.detach();
    });

    // The host goes down as well as chromium's network, so that nothing
    // the worker failed to keep can come from the network behind its back.
    const offline = async () => {
      await page.setOfflineMode(true);
      await site.down();
    };
    const online = async (root) => {
      await site.up(root);
      await page.setOfflineMode(false);
    };

    await check('with no network the page reloads, starts talvo and plays, and the download page opens', async () => {
      await offline();
      try {
        await page.reload();
        await ready(page);
        const reached = await page.evaluate((url) => fetch(url).then(() => true, () => false), NOT_IN_SITE);
        expect(!reached, 'the network is still there');
        // A move by hand and talvo's answer, both from the cached site.
        const answer = await page.evaluate(
          () =>
            new Promise((resolve, reject) => {
              const worker = new Worker('worker.js');
              worker.onerror = (e) => reject(new Error(e.message));
              worker.onmessage = (e) => {
                if (e.data.startsWith('bestmove')) {
                  worker.terminate();
                  resolve(e.data);
                }
              };
              for (const line of ['uci', 'position startpos moves e2e4', 'go depth 4']) worker.postMessage(line);
            }),
        );
        expect(/^bestmove [a-h][1-8][a-h][1-8]/.test(answer), `talvo answered ${answer}`);
        await page.goto(`${site.origin}/download/`);
        expect((await page.title()) === 'Download talvo', `the download page's title is ${await page.title()}`);
        await page.goBack();
        await ready(page);
      } finally {
        await online();
      }
    });

    await check('a new build published over the old one replaces the cache, and its page is what loads offline', async () => {
      nextBuild = fs.mkdtempSync(path.join(os.tmpdir(), 'talvo-site-'));
      fs.cpSync(siteDir, nextBuild, { recursive: true });
      const html = fs.readFileSync(path.join(nextBuild, 'index.html'), 'utf8');
      const nextHtml = html.replace('<head>', '<head>\n  <meta name="talvo-build" content="next">');
      expect(nextHtml !== html, 'index.html has no <head>');
      fs.writeFileSync(path.join(nextBuild, 'index.html'), nextHtml);
      await writeServiceWorker(nextBuild, modulesDir);
      const revision = crypto.createHash('md5').update(nextHtml).digest('hex');
      await site.down();
      await online(nextBuild);
      await page.reload();
      await waitFor(
        page,
        async (revision) => {
          const urls = [];
          for (const name of await caches.keys()) {
            for (const r of await (await caches.open(name)).keys()) if (new URL(r.url).pathname === '/index.html') urls.push(r.url);
          }
          return urls.length === 1 && urls[0].includes(revision);
        },
        revision,
      ).catch(async () => {
        throw new Error(`cached: ${(await cachedCopies(page, '/index.html')).map(([u]) => u).join(', ')}`);
      });
      const [[, text]] = await cachedCopies(page, '/index.html');
      expect(text === nextHtml, 'the cached page is not the new build');
      await offline();
      try {
        await page.reload();
        await ready(page);
        expect(await page.$('meta[name="talvo-build"]'), 'offline, the old build loads');
      } finally {
        await online();
      }
    });

    await check('no console error during the run', async () => {
      expect(problems.length === 0, problems.join('; '));
    });
  } finally {
    await close();
    await site.close();
    if (nextBuild) fs.rmSync(nextBuild, { recursive: true, force: true });
  }
  process.exit(failed() ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
