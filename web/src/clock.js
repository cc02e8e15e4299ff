// Chess clocks for both sides: a base time and an increment. Only one side's
// clock runs; a move stops the mover's, adds the increment and starts the
// other's. Times are in milliseconds, read from performance.now().
export const other = (color) => (color === 'white' ? 'black' : 'white');

export const CLOCK_PRESETS = ['1+0', '3+2', '5+3', '10+5', '15+10'];

// "5+3" (minutes + seconds) into {base, inc} in ms, or null.
export function parseControl(text) {
  const m = /^(\d+(?:\.\d+)?)\+(\d+)$/.exec(String(text).trim());
  if (!m) return null;
  const base = Math.round(Number(m[1]) * 60000);
  const inc = Number(m[2]) * 1000;
  if (!(base > 0) || base > 180 * 60000 || inc > 180000) return null;
  return { base, inc };
}

export function createClock({ base, inc }) {
  return { base, inc, left: { white: base, black: base }, running: null, since: 0 };
}

export const remaining = (clock, color, now = performance.now()) =>
  clock.left[color] - (clock.running === color ? now - clock.since : 0);

export function pauseClock(clock, now = performance.now()) {
  if (!clock.running) return;
  clock.left[clock.running] = remaining(clock, clock.running, now);
  clock.running = null;
}

// `color` has moved: its clock stops and gains the increment, the other's runs.
export function punchClock(clock, color, now = performance.now()) {
  pauseClock(clock, now);
  clock.left[color] += clock.inc;
  clock.running = other(color);
  clock.since = now;
}

// The side whose time is out, or null.
export const flagged = (clock, now = performance.now()) =>
  clock.running && remaining(clock, clock.running, now) <= 0 ? clock.running : null;

// m:ss, or s.t under ten seconds, as clocks show it.
export function clockText(ms) {
  const t = Math.max(0, ms);
  if (t < 10000) return (Math.floor(t / 100) / 10).toFixed(1);
  const s = Math.floor(t / 1000);
  const h = Math.floor(s / 3600);
  const mm = String(Math.floor((s % 3600) / 60)).padStart(h ? 2 : 1, '0');
  return `${h ? `${h}:` : ''}${mm}:${String(s % 60).padStart(2, '0')}`;
}
