// Builds the static site: the page's modules bundled by esbuild, the styles
// (chessground's board and pieces, then the page's own), the worker, the
// engine's WebAssembly module, the app's manifest and icons, the download
// page with those release packages that exist, and last the service worker
// that caches all of it.
//
//   node build.mjs OUT-DIR WASM-DIR [NODE-MODULES-DIR] [--package FILE]...
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'fs';
import { createRequire } from 'module';
import { basename, dirname, join, resolve } from 'path';
import { fileURLToPath } from 'url';
import { writeServiceWorker } from './service-worker.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const packages = [];
for (let i = args.indexOf('--package'); i >= 0; i = args.indexOf('--package')) packages.push(...args.splice(i, 2).slice(1));
const [out, wasm, modules = join(here, 'node_modules')] = args.map((p) => resolve(p));
if (!out || !wasm || packages.some((p) => !p)) {
  console.error('usage: node build.mjs OUT-DIR WASM-DIR [NODE-MODULES-DIR] [--package FILE]...');
  process.exit(2);
}
// esbuild from the packages installed for this build, wherever they are.
const { build } = createRequire(join(modules, 'esbuild', 'package.json'))('esbuild');

// A package copied by an earlier build is not this build's.
rmSync(join(out, 'download'), { recursive: true, force: true });
mkdirSync(join(out, 'download'), { recursive: true });
mkdirSync(join(out, 'icons'), { recursive: true });

await build({
  entryPoints: [join(here, 'src/main.js')],
  bundle: true,
  minify: true,
  format: 'iife',
  target: 'es2020',
  nodePaths: [modules],
  outfile: join(out, 'talvo.js'),
  logLevel: 'warning',
  legalComments: 'eof',
});

const css = ['chessground.base.css', 'chessground.brown.css', 'chessground.cburnett.css']
  .map((f) => readFileSync(join(modules, 'chessground/assets', f), 'utf8'))
  .concat(readFileSync(join(here, 'style.css'), 'utf8'))
  .join('\n');
writeFileSync(join(out, 'talvo.css'), css);

copyFileSync(join(here, 'index.html'), join(out, 'index.html'));
copyFileSync(join(here, 'worker.js'), join(out, 'worker.js'));
copyFileSync(join(wasm, 'talvo-uci.js'), join(out, 'talvo-uci.js'));
copyFileSync(join(wasm, 'talvo-uci.wasm'), join(out, 'talvo-uci.wasm'));
copyFileSync(join(here, '..', 'COPYING'), join(out, 'COPYING'));

copyFileSync(join(here, 'manifest.webmanifest'), join(out, 'manifest.webmanifest'));
for (const icon of readdirSync(join(here, 'icons'))) copyFileSync(join(here, 'icons', icon), join(out, 'icons', icon));

// Where the page's download link leads: each release package, beside this
// page when this build could copy it, and always how it is made.
const KINDS = [
  {
    suffix: '.deb',
    what: `a Debian package: <code>talvo</code> for xboard and the terminal, <code>talvo-uci</code> for UCI
interfaces, with their manual pages`,
    preset: 'deb',
  },
  { suffix: '.zip', what: 'the Windows programs in a zip, with a text on using them in interfaces', preset: 'windows' },
];
const items = KINDS.map(({ suffix, what, preset }) => {
  const file = packages.find((p) => p.endsWith(suffix));
  if (!file) throw new Error(`build.mjs: no --package FILE${suffix}`);
  const name = basename(file);
  const copied = existsSync(file);
  if (copied) copyFileSync(file, join(out, 'download', name));
  const how = `made from the sources by <code>cmake --workflow --preset ${preset}</code>, which leaves it in
<code>build-${preset}/</code>`;
  return copied
    ? `<li><a href="${name}">${name}</a>: ${what}; ${how}.</li>`
    : `<li><code>${name}</code>: ${what}; not published with this copy of the page: it is ${how}.</li>`;
});
writeFileSync(
  join(out, 'download', 'index.html'),
  `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="description" content="talvo's release packages for Debian and Windows">
<title>Download talvo</title><link rel="icon" href="../icons/icon.svg" type="image/svg+xml">
<link rel="stylesheet" href="../talvo.css"></head>
<body><header><h1>Download talvo</h1></header><main><div class="about">
<p>talvo for xboard, UCI interfaces and the terminal comes in two packages:</p>
<ul>
${items.join('\n')}
</ul>
<p>talvo is free software under the GNU General Public License, version 3 or later: <a href="../COPYING">COPYING</a>.</p>
<p><a href="../">Back to the board</a></p></div></main></body></html>
`,
);

await writeServiceWorker(out, modules);
