// The service worker that keeps the whole site in the browser's cache, so
// that the page installs as an app and reloads and plays with no network.
// workbox-build writes it from the built folder: every file with a hash of
// its contents, so that a new build's worker fetches only what changed,
// takes over the open pages at once and drops the old cache.
import { rmSync } from 'fs';
import { createRequire } from 'module';
import { join } from 'path';

export const SERVICE_WORKER = 'sw.js';

export async function writeServiceWorker(site, modules) {
  const { generateSW } = createRequire(join(modules, 'workbox-build', 'package.json'))('workbox-build');
  rmSync(join(site, SERVICE_WORKER), { force: true });
  const { count, size, warnings } = await generateSW({
    globDirectory: site,
    globPatterns: ['**/*'],
    // The release packages are downloads, not part of the app: a visitor
    // fetches one when asked, not with every install.
    globIgnores: [SERVICE_WORKER, 'download/*.deb', 'download/*.zip'],
    swDest: join(site, SERVICE_WORKER),
    // The folder's own page stands for its URL ending in a slash.
    directoryIndex: 'index.html',
    // The engine's module is the largest file; room to grow.
    maximumFileSizeToCacheInBytes: 8 * 1024 * 1024,
    inlineWorkboxRuntime: true,
    skipWaiting: true,
    clientsClaim: true,
    cleanupOutdatedCaches: true,
    sourcemap: false,
    mode: 'production',
  });
  for (const w of warnings) console.warn(`service worker: ${w}`);
  return { count, size };
}
