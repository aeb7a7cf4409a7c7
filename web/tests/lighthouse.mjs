// SPDX-License-Identifier: MIT
// Lighthouse's report on a page, in a Chromium that browser.mjs launched, as a desktop or a
// phone sees it: for the audit test and the benchmark alike.
import lighthouse, { desktopConfig } from 'lighthouse';

export const formFactors = ['desktop', 'mobile'];

export async function report(browser, url, formFactor) {
  const { port } = new URL(browser.endpoint());
  const config = formFactor === 'desktop' ? desktopConfig : undefined; // its default is a phone's
  const { lhr } = await lighthouse(url, { port: Number(port), output: 'json', logLevel: 'error' }, config);
  return lhr;
}
