// The service worker (sw.js, written when the site is built) keeps every
// file of the site, so that the page reloads and plays with no network. It
// is registered once the page has loaded, so that its caching never slows
// the first visit; a page opened from a file has no worker and needs none.
export function keepOffline() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn(`talvo works online only: ${e.message}`));
  });
}
