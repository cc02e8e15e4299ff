// Builds the static site: the page's modules bundled by esbuild, the styles
// (chessground's board and pieces, then the page's own), the worker and the
// engine's WebAssembly module, all in one folder.
//
//   node build.mjs OUT-DIR WASM-DIR [NODE-MODULES-DIR]
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'fs';
import { createRequire } from 'module';
import { dirname, join, resolve } from 'path';
import { fileURLToPath } from 'url';

const here = dirname(fileURLToPath(import.meta.url));
const [out, wasm, modules = join(here, 'node_modules')] = process.argv.slice(2).map((p) => resolve(p));
if (!out || !wasm) {
  console.error('usage: node build.mjs OUT-DIR WASM-DIR [NODE-MODULES-DIR]');
  process.exit(2);
}
// esbuild from the packages installed for this build, wherever they are.
const { build } = createRequire(join(modules, 'esbuild', 'package.json'))('esbuild');

mkdirSync(out, { recursive: true });
mkdirSync(join(out, 'download'), { recursive: true });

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

// Where the page's download link leads: the release packages, put beside
// this page by whoever publishes it.
writeFileSync(
  join(out, 'download', 'index.html'),
  `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>Download talvo</title><link rel="icon" href="data:,"><link rel="stylesheet" href="../talvo.css"></head>
<body><header><h1>Download talvo</h1></header><main><div class="about">
<p>talvo comes as a Debian package (<a href="talvo_1.2_amd64.deb">talvo_1.2_amd64.deb</a>: <code>talvo</code> for
xboard and the terminal, <code>talvo-uci</code> for UCI interfaces, with their manual pages) and as a zip of the
Windows programs (<a href="talvo-1.2-win64.zip">talvo-1.2-win64.zip</a>). Both are built from the sources with
<code>cmake --workflow --preset deb</code> and <code>cmake --workflow --preset windows</code>.</p>
<p>talvo is free software under the GNU General Public License, version 3 or later: <a href="../COPYING">COPYING</a>.</p>
<p><a href="../">Back to the board</a></p></div></main></body></html>
`,
);
