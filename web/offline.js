// SPDX-License-Identifier: GPL-2.0-or-later
// Every page of the site installs its service worker (web/service-worker.js), which keeps the
// site for use without a network. Browsers offer it only on https and on this machine's own
// addresses; elsewhere the pages work as before, online only.
'use strict';

if ('serviceWorker' in navigator) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('service-worker.js').catch((error) =>
      console.warn('Kuoppala: the site is not kept for offline use:', error));
  });
}
