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
  // Once the page has loaded, so that keeping the site never holds it up.
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('sw.js: ' + error.message));
  });
})();
