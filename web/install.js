// The page as an app to install and to use without a network: its manifest,
// and the service worker that keeps the site (sw.js, written by the build),
// where the browser allows one: a page served over HTTPS or from the
// machine itself. From file:// and plain HTTP the page works without them.
'use strict';

(function () {
  if (!/^https?:$/.test(location.protocol) || !('serviceWorker' in navigator)) return;
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.appendChild(manifest);
  // A while after the page has loaded and no program is loading: keeping
  // the site (all its programs) would hold up the first one chosen.
  const register = () => {
    if (document.body.dataset.state === 'loading') setTimeout(register, 500);
    else navigator.serviceWorker.register('sw.js').catch((error) => console.warn('sw.js: ' + error.message));
  };
  window.addEventListener('load', () => setTimeout(register, 1500));
})();
