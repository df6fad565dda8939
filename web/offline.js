// SPDX-License-Identifier: GPL-2.0-or-later
// Every page of the site installs its service worker (web/service-worker.js), which keeps the
// site for use without a network: the landing page once it has loaded, a program's page once
// the program runs (so that the worker's copying does not delay the first picture). Browsers
// offer this only on https and on the machine's own addresses; elsewhere the pages work as
// before, online only.
'use strict';

window.kuoppalaKeepSite = function () {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('service-worker.js').catch((error) =>
    console.warn('Kuoppala: the site is not kept for offline use:', error));
};
if (!document.documentElement.dataset.program) {
  window.addEventListener('load', window.kuoppalaKeepSite);
}
