// The page's sounds, made by Web Audio (no file to fetch): a tick for a move,
// a lower knock for a capture, two notes for check, a chord at the end. The
// audio context is made on first use, after a click or a key has let it.
const NOTES = {
  move: [[660, 0, 0.06]],
  capture: [[330, 0, 0.09]],
  check: [[880, 0, 0.07], [990, 0.08, 0.07]],
  end: [[523, 0, 0.35], [659, 0, 0.35], [784, 0, 0.35]],
};

let context = null;

export function playSound(kind) {
  const notes = NOTES[kind];
  if (!notes || typeof AudioContext === 'undefined') return;
  try {
    context ??= new AudioContext();
    const t0 = context.currentTime;
    for (const [freq, at, length] of notes) {
      const osc = context.createOscillator();
      const gain = context.createGain();
      osc.frequency.value = freq;
      gain.gain.setValueAtTime(0.15, t0 + at);
      gain.gain.exponentialRampToValueAtTime(0.001, t0 + at + length);
      osc.connect(gain).connect(context.destination);
      osc.start(t0 + at);
      osc.stop(t0 + at + length);
    }
  } catch {
    // No audio on this machine: the game goes on in silence.
  }
}
