// Makes the Firefox profile that the browser tests copy for each browser
// they start (FIREFOX_PROFILE):  node firefox-profile.mjs <folder>
import { makeFirefoxProfile } from './lib/browser.mjs';

if (process.argv.length !== 3) throw new Error('usage: firefox-profile.mjs <folder>');
await makeFirefoxProfile(process.argv[2]);
