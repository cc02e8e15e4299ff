// What survives a reload: the game tree and the shown move, the game's end
// and clocks, and the settings. One key in localStorage; a private window
// that refuses storage just forgets.
const KEY = 'talvo-web-game';

export function saveState(data) {
  try {
    localStorage.setItem(KEY, JSON.stringify(data));
  } catch {
    // storage refused or full: nothing to keep
  }
}

export function loadState() {
  try {
    return JSON.parse(localStorage.getItem(KEY) || 'null');
  } catch {
    return null;
  }
}
