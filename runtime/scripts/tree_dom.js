// Tree menu runtime: opens and closes the folders of a generated tree menu,
// loads the folders of a tree with dynamic updates on demand, marks the item
// of the current page, remembers the open folders when asked, and makes the
// tree a keyboard tree for assistive technology.
//
// The page's script block defines the variables read here before this file
// loads:
//   n03          1: folders below the top level load their content on demand
//   dynPref      the page's file title, the prefix of those folders' pages
//   n04          folders of a level below this one start open
//   document.n05 1: a click on a folder's name opens and closes it (the
//                generator writes that handler; Enter does it here)
//   imf0, imf1   the toggle pictures of a closed and an open folder
//   imf2, imf3, n02  closed and open folder pictures; the page shows none
//   syncEl       the line that synchronisation marked
//   singleFolder opening a folder closes its open siblings
//   autoSync     1: mark the current page's item on load; 2: follow the
//                content frame every two seconds (doAutoSync does both)
//   syncBgColor, syncTxColor  the colours of the marked line
//   nDays        days the open folders are remembered (0: not at all)
// The sounds are embed elements "sndMnu1" (hover), "sndMnu2" (click) and
// "sndMnu3" (a folder opens), which f55 plays.
// A folder "I<level>KVE<n>KVP" has its toggle picture "MI<level>KVE<n>KVP"
// and its container "I<level>KVE<n>KVC", which with dynamic updates is the
// placeholder "I<level>KVE<n>KVCPH". A top-level folder's placeholder holds
// its content; a deeper one is filled from the page
// dynPref + "I<level>KVE<n>KVC.htm", loaded through the hidden frame
// "dyntree_frame". A menu kept visible while scrolling sits in a division
// "menubar_m<n>".
//
// Lines between "//#ifdef NAME" and "//#endif" are kept only for menus that
// use the feature; everything works with every block kept, and in a copy that
// never passed through the optimiser.
//
// The runtime's own names stay inside this script: the page gets only the
// functions its markup calls (p06, itemHL, f55, synchronize) and the
// runtimes' one object kvRuntime, whose "tree" holds what may be tuned
// (loadTimeout: milliseconds a folder's page may take).
(function () {
var kvNamespace = window.kvRuntime = window.kvRuntime || {};
if (kvNamespace.tree) return;  // several trees write this script
var kvSettings = kvNamespace.tree = {loadTimeout: 10000};

var kvFolderPattern = /^I(\d+)KVE(\d+)KVP$/;
var kvContainerPattern = /^I(\d+)KVE\d+KVC(PH)?$/;
var kvItemClassPattern = /^KV(R|C\d+)$/;

function kvElement(id) {
  return document.getElementById(id);
}

// The container of folder `key` ("I<level>KVE<n>KV"), loaded or not.
function kvContainer(key) {
  return kvElement(key + 'C') || kvElement(key + 'CPH');
}

function kvKeyOf(container) {
  return container.id.replace(/C(PH)?$/, '');
}

function kvLevelOf(key) {
  return parseInt(key.substring(1), 10);
}

function kvIsOpen(container) {
  return container.style.display != 'none';
}

function kvShow(key, open) {
  var box = kvContainer(key);
  if (!box) return;
  box.style.display = open ? 'block' : 'none';
  var picture = kvElement('M' + key + 'P');
  if (picture && typeof imf0 != 'undefined') picture.src = open ? imf1 : imf0;
  var folder = kvElement(key + 'P');
  if (folder) folder.setAttribute('aria-expanded', open ? 'true' : 'false');
//#ifdef TREE_DYNAMIC_UPDATE
  if (open && kvNeedsPage(box)) kvLoad(key, box);
//#endif
}

//#ifdef TREE_SINGLE_FOLDER
function kvCloseSiblings(box) {
  var siblings = box.parentNode ? box.parentNode.childNodes : [];
  for (var i = 0; i < siblings.length; ++i) {
    var other = siblings[i];
    if (other != box && other.id && kvContainerPattern.test(other.id) && kvIsOpen(other)) kvShow(kvKeyOf(other), false);
  }
}
//#endif

//#ifdef TREE_DYNAMIC_UPDATE
// Pages load one after the other through the hidden frame. A page that
// fails shows so in its folder at once and the next one loads; one that
// never answers gives up after kvSettings.loadTimeout milliseconds.
var kvQueue = [];
var kvLoading = false;
var kvLoadingText = 'Loading...';
var kvLoadFailedText = 'Could not load this folder.';

// Only the folders below the top level have pages of their own: a top-level
// placeholder holds its content in the page already.
function kvNeedsPage(box) {
  return /PH$/.test(box.id) && kvLevelOf(box.id) > 0 && !box.kvLoaded;
}

function kvLoad(key, box) {
  box.kvLoaded = 'queued';
  box.textContent = kvLoadingText;
  box.setAttribute('aria-busy', 'true');
  kvQueue.push({key: key, box: box});
  kvLoadNext();
}

function kvLoadNext() {
  if (kvLoading || !kvQueue.length) return;
  kvLoading = true;
  var job = kvQueue[0];
  var url = dynPref + job.key + 'C.htm';
  var frame = document.getElementsByName('dyntree_frame')[0];
  var finished = false;
  var timer = null;
  var onLoad = null;
  var finish = function (source) {
    if (finished) return;
    finished = true;
    clearTimeout(timer);
    if (frame) frame.removeEventListener('load', onLoad, false);
    job.box.removeAttribute('aria-busy');
    if (source) {
      job.box.innerHTML = source.innerHTML;
      if (kvStylesRefused) kvFolderStyles(source, job.box, url);
      job.box.kvLoaded = true;
      kvIndent(job.box);
      kvPrepare(job.box);
      kvInitialState(job.box);
    } else {
      // Opening the folder again tries once more.
      job.box.kvLoaded = false;
      job.box.textContent = kvLoadFailedText;
    }
    kvQueue.shift();
    kvLoading = false;
    if (kvSyncWanted) {
      var where = kvSyncWanted;
      kvSyncWanted = null;
      synchronize(where);
    }
    kvLoadNext();
  };
  if (!frame) {
    finish(null);
    return;
  }
  // A page that is missing or refused loads an error page: it has no
  // container, or it cannot be read at all.
  onLoad = function () {
    var doc = null;
    try {
      doc = frame.contentDocument || frame.contentWindow.document;
    } catch (e) {
      doc = null;
    }
    finish(doc ? doc.getElementById(job.key + 'C') : null);
  };
  frame.addEventListener('load', onLoad, false);
  timer = setTimeout(function () {
    finish(null);
  }, kvSettings.loadTimeout);
  // Replacing keeps the folder pages out of the visitor's history.
  try {
    frame.contentWindow.location.replace(url);
  } catch (e) {
    frame.src = url;
  }
}

// A folder's content takes the styles of its page, which the page refused
// too when the site's policy holds there as well; an engine that drops
// refused style texts then has them from the page read again.
function kvFolderStyles(source, box, url) {
  var from = kvStyledBelow(source, true);
  var to = kvStyledBelow(box, true);
  for (var i = 0; i < from.length; ++i) {
    if (from[i].getAttribute('style') !== '' || from[i].style.length) continue;
    kvCloseGuessed(to);
    kvReadAgain(url, function (copy) {
      var again = copy.getElementById(source.id);
      if (!again) return;
      kvCopyStyles(kvStyledBelow(again, true), to);
      kvIndent(box);
    });
    return;
  }
  kvCopyStyles(from, to);
}

// The item to synchronise with may lie in a folder page not loaded yet:
// those pages load, hidden, and the search runs again as each one arrives.
// A page that failed is not asked for again here.
var kvSyncWanted = null;

function kvSyncLater(where) {
  var waiting = [];
  var pending = false;
  var divisions = document.getElementsByTagName('div');
  for (var i = 0; i < divisions.length; ++i) {
    var box = divisions[i];
    if (!kvContainerPattern.test(box.id)) continue;
    if (box.kvLoaded === undefined && kvNeedsPage(box)) waiting.push(box);
    if (box.kvLoaded == 'queued') pending = true;
  }
  for (var j = 0; j < waiting.length; ++j) kvLoad(kvKeyOf(waiting[j]), waiting[j]);
  kvSyncWanted = pending || waiting.length ? where : null;
}

// A placeholder's margin is the whole indentation of its level, but the
// placeholders nest: each keeps only what it adds to the nearest enclosing
// one, or deeper folders would be indented more and more.
function kvWrittenMargin(box) {
  if (box.kvMargin === undefined) box.kvMargin = parseFloat(box.style.marginLeft) || 0;
  return box.kvMargin;
}

function kvIndent(root) {
  var divisions = root.getElementsByTagName('div');
  for (var i = 0; i < divisions.length; ++i) {
    var box = divisions[i];
    if (!/KVCPH$/.test(box.id) || !box.style.marginLeft) continue;
    var own = kvWrittenMargin(box);
    for (var outer = box.parentNode; outer && outer.nodeType == 1; outer = outer.parentNode) {
      if (/KVCPH$/.test(outer.id)) {
        box.style.marginLeft = (own - kvWrittenMargin(outer)) + 'px';
        break;
      }
    }
  }
}

// The hidden frame's size is written without units, which leaves it at its
// default size: it would take room below the tree.
function kvHideFrame() {
  var frame = document.getElementsByName('dyntree_frame')[0];
  if (!frame) return;
  frame.style.position = 'absolute';
  frame.style.width = '1px';
  frame.style.height = '1px';
  frame.setAttribute('aria-hidden', 'true');
  frame.setAttribute('tabindex', '-1');
}
//#endif

function kvFolders(root) {
  var found = [];
  var divisions = (root || document).getElementsByTagName('div');
  for (var i = 0; i < divisions.length; ++i) {
    var match = kvFolderPattern.exec(divisions[i].id);
    if (match) found.push({key: 'I' + match[1] + 'KVE' + match[2] + 'KV', level: parseInt(match[1], 10)});
  }
  return found;
}

// The folders the visitor had open, or null without a record.
var kvRemembered = null;

// Folders above the level from which the tree starts collapsed start open,
// unless the visitor's own choice was remembered.
function kvInitialState(root) {
  var folders = kvFolders(root);
  for (var i = 0; i < folders.length; ++i) {
    if (kvRemembered) {
      kvShow(folders[i].key, kvRemembered.indexOf(folders[i].key) >= 0);
    } else if (folders[i].level < n04) {
      kvShow(folders[i].key, true);
    }
  }
}

// Opens or closes folder `key`; what the toggle pictures, the folder names
// and the keyboard do.
function kvToggle(key, open) {
  var box = kvContainer(key);
  if (!box || kvIsOpen(box) == open) return;
//#ifdef TREE_SINGLE_FOLDER
  if (open && singleFolder) kvCloseSiblings(box);
//#endif
  // The tab stop, or the focus, in a folder that closes goes to the folder.
  var stop = open ? null : box.querySelector('[role="treeitem"][tabindex="0"]');
  var folder = kvElement(key + 'P');
  if (stop && folder) {
    var focused = box.contains(document.activeElement);
    stop.setAttribute('tabindex', '-1');
    folder.setAttribute('tabindex', '0');
    if (focused) folder.focus();
  }
  kvShow(key, open);
//#ifdef TREE_COOKIES
  kvRemember();
//#endif
}

// Toggles folder <n> of <level>.
function p06(e, level, n) {
  var key = 'I' + level + 'KVE' + n + 'KV';
  var box = kvContainer(key);
  if (box) kvToggle(key, !kvIsOpen(box));
  return false;
}

// With a status text: shows it (as far as the browser still has a status
// bar; the line's tooltip shows it too), and the colour behind the line when
// given; without: restores both.
function itemHL(element, status, colour) {
  if (arguments.length < 2) {
    window.status = '';
    if (element.kvBackground !== undefined) {
      element.style.backgroundColor = element.kvBackground;
      element.kvBackground = undefined;
      kvSetTextColour(element, null);
    }
    return true;
  }
  window.status = status || '';
  if (colour) {
    if (element.kvBackground === undefined) element.kvBackground = element.style.backgroundColor;
    element.style.backgroundColor = colour;
    kvSetTextColour(element, kvTextColourOn(element, colour));
  }
  return true;
}

// The text colour that goes with a highlight colour: the highlight text
// colour of the page when the colour is its highlight background, else black
// or white, whichever reads better on it. The line's own text colour may be
// as dark as the highlight.
function kvTextColourOn(element, colour) {
  if (typeof syncTxColor != 'undefined' && syncTxColor && typeof syncBgColor != 'undefined' &&
      String(syncBgColor).toLowerCase() == String(colour).toLowerCase()) {
    return syncTxColor;
  }
  var rgb = /(\d+)\D+(\d+)\D+(\d+)/.exec(window.getComputedStyle(element).backgroundColor);
  if (!rgb) return null;
  var light = function (c) {
    c = c / 255;
    return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
  };
  var luminance = 0.2126 * light(+rgb[1]) + 0.7152 * light(+rgb[2]) + 0.0722 * light(+rgb[3]);
  // Contrast with black (L + 0.05) / 0.05 against white 1.05 / (L + 0.05).
  return (luminance + 0.05) * (luminance + 0.05) > 0.0525 ? '#000000' : '#FFFFFF';
}

// Colours the line's text and its links, which have colours of their own
// (null: their colours before). `slot` names where those are kept, so that
// hover and synchronisation each restore their own.
function kvSetTextColour(element, colour, slot) {
  slot = slot || 'kvColour';
  var parts = [element];
  var links = element.getElementsByTagName('a');
  for (var i = 0; i < links.length; ++i) parts.push(links[i]);
  for (var j = 0; j < parts.length; ++j) {
    if (colour) {
      if (parts[j][slot] === undefined) parts[j][slot] = parts[j].style.color;
      parts[j].style.color = colour;
    } else if (parts[j][slot] !== undefined) {
      parts[j].style.color = parts[j][slot];
      parts[j][slot] = undefined;
    }
  }
}

// Stand-ins come before the real functions: in a file that was copied
// without the optimiser, the later declaration is the one that counts.
//#ifndef PLAY_SOUNDS
function f55(id) {
}
//#endif
//#ifndef TREE_SYNCHRONIZATION
function synchronize(where) {
}
//#endif

//#ifdef PLAY_SOUNDS
// The page names its sounds in embed elements, which no browser plays: each
// plays through an audio element of its own.
function f55(id) {
  var sound = kvElement(id);
  if (!sound) return;
  try {
    if (!sound.kvAudio) sound.kvAudio = new Audio(sound.getAttribute('src'));
    sound.kvAudio.currentTime = 0;
    var playing = sound.kvAudio.play();
    // A browser that refuses to play before the visitor acts says so here.
    if (playing && playing.catch) playing.catch(function () {});
  } catch (e) {
  }
}
//#endif

//#ifdef PLAY_SOUNDS
// The hover sound plays as the pointer reaches a line of the tree.
function kvHoverSounds() {
  if (!kvElement('sndMnu1')) return;
  var last = null;
  document.addEventListener('mouseover', function (event) {
    var line = kvLineOf(event.target);
    if (line && line != last) f55('sndMnu1');
    last = line;
  }, false);
}
//#endif

//#ifdef TREE_SYNCHRONIZATION
function kvWithoutFragment(url) {
  var hash = url.indexOf('#');
  return hash < 0 ? url : url.substring(0, hash);
}

// Opens the folders above the link to `where` and marks its line.
function synchronize(where) {
  var href = '';
  try {
    href = kvWithoutFragment(String(where.href));
  } catch (e) {
    return;
  }
  var links = document.getElementsByTagName('a');
  var target = null;
  for (var i = 0; i < links.length && !target; ++i) {
    if (/^KVL/.test(links[i].className) && kvWithoutFragment(links[i].href) == href) target = links[i];
  }
  if (!target) {
    if (typeof kvSyncLater == 'function') kvSyncLater(where);
    return;
  }
  for (var node = target.parentNode; node; node = node.parentNode) {
    if (node.id && kvContainerPattern.test(node.id) && !kvIsOpen(node)) kvShow(kvKeyOf(node), true);
  }
  var line = target.parentNode;
  if (syncEl && syncEl != line) {
    syncEl.style.backgroundColor = syncEl.kvSyncBackground;
    kvSetTextColour(syncEl, null, 'kvSyncColour');
  }
  if (syncEl != line) line.kvSyncBackground = line.style.backgroundColor;
  if (syncBgColor) line.style.backgroundColor = syncBgColor;
  if (syncTxColor) kvSetTextColour(line, syncTxColor, 'kvSyncColour');
  syncEl = line;
}
//#endif

//#ifdef TREE_COOKIES
function kvCookieName() {
  return 'kvtree_' + encodeURIComponent(dynPref);
}

function kvRemember() {
  if (!nDays) return;
  var open = [];
  var present = {};
  var folders = kvFolders();
  for (var i = 0; i < folders.length; ++i) {
    var box = kvContainer(folders[i].key);
    present[folders[i].key] = true;
    if (box && kvIsOpen(box)) open.push(folders[i].key);
  }
  // Folders in pages not loaded yet keep what was remembered of them.
  for (var j = 0; kvRemembered && j < kvRemembered.length; ++j) {
    if (kvRemembered[j] && !present[kvRemembered[j]]) open.push(kvRemembered[j]);
  }
  kvRemembered = open;
  var expires = new Date(new Date().getTime() + nDays * 86400000);
  document.cookie = kvCookieName() + '=' + encodeURIComponent(open.join('|')) + '; expires=' + expires.toUTCString() +
      '; path=/';
}

// Reads the folders that were open when the visitor left.
function kvRestore() {
  if (!nDays) return;
  var parts = document.cookie.split(/;\s*/);
  for (var i = 0; i < parts.length; ++i) {
    if (parts[i].indexOf(kvCookieName() + '=') != 0) continue;
    try {
      kvRemembered = decodeURIComponent(parts[i].substring(kvCookieName().length + 1)).split('|');
    } catch (e) {
      kvRemembered = null;
    }
    return;
  }
}
//#endif

//#ifdef MENU_KEEP_VISIBLE
// The menu stays where it was in the window while the page scrolls.
function kvKeepVisible() {
  var bars = document.querySelectorAll('div[id^="menubar_m"]');
  if (!bars.length) return;
  for (var i = 0; i < bars.length; ++i) bars[i].kvTop = parseInt(bars[i].style.top, 10) || 0;
  window.addEventListener('scroll', function () {
    var y = window.pageYOffset || document.documentElement.scrollTop || 0;
    for (var j = 0; j < bars.length; ++j) bars[j].style.top = (bars[j].kvTop + y) + 'px';
  }, false);
}
//#endif

// ---- a page's strict content security policy -----------------------------
// A policy without 'unsafe-inline' keeps the tree's event handler attributes
// from running and its style attributes and written <style> element from
// applying; what the CSSOM sets still applies. The runtime then sets those
// styles itself and runs the handler texts: only calls of the tree's own
// functions with literal arguments, read and never evaluated.

// Adds a style sheet: a constructed one where the engine has them, as a
// strict policy refuses <style> elements but not the CSSOM.
function kvAddSheet(text) {
  try {
    if (window.CSSStyleSheet && document.adoptedStyleSheets) {
      var sheet = new CSSStyleSheet();
      sheet.replaceSync(text);
      document.adoptedStyleSheets = Array.prototype.slice.call(document.adoptedStyleSheets).concat([sheet]);
      return;
    }
  } catch (e) {
  }
  var style = document.createElement('style');
  style.textContent = text;
  (document.head || document.documentElement).appendChild(style);
}

// Whether the page refuses style attributes; a probe of the runtime's own.
var kvStylesRefused = (function () {
  try {
    var probe = document.createElement('div');
    probe.innerHTML = '<i style="display:none"></i>';
    return !probe.firstChild.style.length;
  } catch (e) {
    return false;  // markup from strings is refused altogether
  }
})();

// The tree's own elements that carry styles: the table around each tree, the
// division that keeps it in view and the hidden frame.
function kvOwnParts() {
  var parts = [];
  var roots = document.querySelectorAll('div[id^="KVR"]');
  for (var i = 0; i < roots.length; ++i) {
    if (!/^KVR\d+$/.test(roots[i].id)) continue;
    var table = roots[i].parentNode;
    while (table && table.tagName != 'TABLE') table = table.parentNode;
    parts.push(table && /mainKVMenu2$/.test(table.id) ? table : roots[i]);
  }
  var others = document.querySelectorAll('div[id^="menubar_m"],iframe[name="dyntree_frame"]');
  for (var j = 0; j < others.length; ++j) parts.push(others[j]);
  return parts;
}

function kvStyleRefused(element) {
  var text = element.getAttribute('style');
  return !!text && text.indexOf(':') >= 0 && !element.style.length;
}

// The elements at and below `root` that have style attributes (below it
// only when `inner`).
function kvStyledBelow(root, inner) {
  var list = Array.prototype.slice.call(root.querySelectorAll('[style]'));
  if (!inner && root.hasAttribute('style')) list.unshift(root);
  return list;
}

function kvStrictPolicy() {
  if (kvStylesRefused) {
    var parts = kvOwnParts();
    var styled = [];
    var dropped = false;
    for (var i = 0; i < parts.length; ++i) {
      var list = kvStyledBelow(parts[i]);
      styled.push(list);
      for (var j = 0; j < list.length; ++j) {
        if (kvStyleRefused(list[j])) list[j].style.cssText = list[j].getAttribute('style');
        else if (list[j].getAttribute('style') === '' && !list[j].style.length) dropped = true;
      }
    }
    // The tree's written style sheet.
    var sheets = document.getElementsByTagName('style');
    for (var k = 0; k < sheets.length; ++k) {
      if (!sheets[k].kvCopied && /\.KVL?R\b/.test(sheets[k].textContent) &&
          !(sheets[k].sheet && sheets[k].sheet.cssRules.length)) {
        sheets[k].kvCopied = true;
        kvAddSheet(sheets[k].textContent);
      }
    }
    if (dropped) kvRecoverDropped(parts, styled);
  }
  kvRunRefusedHandlers();
}

// Some engines drop the text of a refused style attribute. Until the styles
// are back, the containers are closed (what the tree's initial state then
// opens is what the page wrote open); the styles come from the page's own
// markup, fetched again and parsed inertly (no script runs, nothing loads).
function kvRecoverDropped(parts, styled) {
  for (var i = 0; i < styled.length; ++i) kvCloseGuessed(styled[i]);
  kvReadAgain(document.URL, function (copy) {
    for (var p = 0; p < parts.length; ++p) {
      var source = parts[p].id ? copy.getElementById(parts[p].id) : copy.getElementsByName(parts[p].name)[0];
      if (source) kvCopyStyles(kvStyledBelow(source), styled[p]);
    }
    // The placeholders' margins are back (a copy without dynamic updates has none).
    if (typeof kvIndent == 'function') kvIndent(document);
  });
}

// Until their styles are known, the containers among `list` are closed.
function kvCloseGuessed(list) {
  for (var i = 0; i < list.length; ++i) {
    if (kvContainerPattern.test(list[i].id) && !list[i].style.display) list[i].style.display = 'none';
  }
}

// Reads the page at `url` again and gives `then` its markup, parsed inertly
// (no script runs, nothing loads).
function kvReadAgain(url, then) {
  if (!window.fetch || !window.DOMParser || !window.TextDecoder) return;
  window.fetch(url, {credentials: 'same-origin'}).then(function (response) {
    return response.ok ? response.arrayBuffer() : null;
  }).then(function (bytes) {
    if (!bytes) return;
    var decoder;
    try {
      decoder = new TextDecoder(document.characterSet || 'utf-8');
    } catch (e) {
      decoder = new TextDecoder();
    }
    then(new DOMParser().parseFromString(decoder.decode(bytes), 'text/html'));
  })['catch'](function () {
  });
}

// Gives the elements of `to` the style attributes of the same elements of
// `from`, which pair up in document order; lists that differ are left alone.
// What the runtime set meanwhile (an open folder, a highlight) stays on top.
function kvCopyStyles(from, to) {
  if (from.length != to.length) return;
  for (var i = 0; i < to.length; ++i) {
    if (to[i].tagName != from[i].tagName || to[i].id != from[i].id) return;
  }
  for (var j = 0; j < to.length; ++j) {
    to[j].style.cssText = from[j].getAttribute('style') + ';' + to[j].style.cssText;
    // The division that keeps the tree in view learns its written place.
    if (to[j].kvTop !== undefined) {
      var written = document.createElement('div');
      written.style.cssText = from[j].getAttribute('style');
      to[j].kvTop = parseInt(written.style.top, 10) || 0;
      to[j].style.top = (to[j].kvTop + (window.pageYOffset || 0)) + 'px';
    }
  }
}

var kvHandlerEvents = ['click', 'mouseover', 'mouseout'];

// The calls of a handler text ("p06(null,0,2);return false"): each statement
// that is a whole call of one of the tree's functions with literal
// arguments; anything else is skipped. "return false" keeps the default.
function kvHandlerCalls(text) {
  var calls = [];
  var statements = text.match(/(?:'(?:[^'\\]|\\.)*'|"(?:[^"\\]|\\.)*"|[^;'"])+/g) || [];
  for (var i = 0; i < statements.length; ++i) {
    if (/^\s*return\s+false\s*$/.test(statements[i])) {
      calls.push({prevent: true});
      continue;
    }
    var call = /^\s*(p06|itemHL|f55|synchronize)\s*\(([\s\S]*)\)\s*$/.exec(statements[i]);
    if (!call) continue;
    var args = call[2].match(/'(?:[^'\\]|\\.)*'|"(?:[^"\\]|\\.)*"|[^,\s][^,]*/g) || [];
    calls.push({name: call[1], args: args});
  }
  return calls;
}

function kvHandlerValue(arg, element, event) {
  arg = arg.replace(/\s+$/, '');
  var q = arg.charAt(0);
  if (q == "'" || q == '"') {
    return arg.slice(1, -1).replace(/\\(x[0-9a-fA-F]{2}|u[0-9a-fA-F]{4}|[\s\S])/g, function (all, c) {
      if (c.length > 1) return String.fromCharCode(parseInt(c.substring(1), 16));
      return {n: '\n', r: '\r', t: '\t'}[c] || c;
    });
  }
  if (arg == 'this') return element;
  if (arg == 'event') return event;
  if (arg == 'null') return null;
  if (arg == 'document.location') return document.location;
  var frame = /^parent\.frames\[(['"])([^'"]*)\1\]\.location$/.exec(arg);
  if (frame) {
    try {
      return window.parent.frames[frame[2]].location;
    } catch (e) {
      return undefined;
    }
  }
  if (/^-?\d+(\.\d+)?$/.test(arg)) return +arg;
  return undefined;
}

function kvRunCalls(calls, element, event) {
  // The functions as a handler would see them: the page's, where it set its own.
  var own = {p06: p06, itemHL: itemHL, f55: f55, synchronize: synchronize};
  for (var i = 0; i < calls.length; ++i) {
    if (calls[i].prevent) {
      event.preventDefault();
      continue;
    }
    var args = [];
    for (var k = 0; k < calls[i].args.length; ++k) args.push(kvHandlerValue(calls[i].args[k], element, event));
    var name = calls[i].name;
    (typeof window[name] == 'function' ? window[name] : own[name]).apply(null, args);
  }
}

// Runs the handler texts the page refused, for the element the event reached
// and the elements around it, as the handlers would have run: whether the
// page refused one shows in its handler property, which is then not a
// function. The policy holds for the whole page, so one of the tree's
// handlers tells (asking each would compile every handler of a large tree);
// a tree without any listens where the page refuses styles.
function kvRunRefusedHandlers() {
  var first = document.querySelector('div[id^="KVR"] [onclick],div[id^="KVR"] [onmouseover]');
  var refused = first ? typeof first[first.hasAttribute('onclick') ? 'onclick' : 'onmouseover'] != 'function'
                      : kvStylesRefused;
  if (!refused) return;
  var run = function (event) {
    var type = 'on' + event.type;
    for (var node = event.target; node && node.nodeType == 1; node = node.parentNode) {
      var text = node.getAttribute(type);
      if (!text || typeof node[type] == 'function') continue;
      if (!node.kvCalls) node.kvCalls = {};
      if (!node.kvCalls[type] || node.kvCalls[type].text != text) {
        node.kvCalls[type] = {text: text, calls: kvHandlerCalls(text)};
      }
      kvRunCalls(node.kvCalls[type].calls, node, event);
    }
  };
  for (var e = 0; e < kvHandlerEvents.length; ++e) document.addEventListener(kvHandlerEvents[e], run, false);
}

// ---- keyboard and assistive technology: the tree pattern -----------------
// Every folder and item line is a tree item; one of them is in the tab
// order. Up and Down move between the lines shown, Right opens a folder or
// goes to its first line, Left closes it or goes to the folder above, Home
// and End go to the first and last line, Enter follows the line's link or
// opens and closes a folder without one.

function kvIsItemLine(element) {
  return element.tagName == 'DIV' && kvItemClassPattern.test(element.className) && !element.id;
}

// Gives the lines, folders and containers below `root` their roles; the
// links and toggles inside a line leave the tab order to the line.
// Each caption keeps its own direction, whatever the page's: the children of
// a line from the first to the last that hold text (not its pictures, toggle
// or line break) go into a <bdi>; a caption that is one link, inside it.
function kvIsolateCaption(line) {
  if (line.getElementsByTagName('bdi').length) return;
  var first = null, last = null;
  for (var n = line.firstChild; n; n = n.nextSibling) {
    if (!/\S/.test(n.textContent || '')) continue;
    if (!first) first = n;
    last = n;
  }
  if (!first) return;
  if (first == last && first.nodeType == 1 && first.tagName == 'A') {
    kvIsolateCaption(first);
    return;
  }
  var bdi = document.createElement('bdi');
  line.insertBefore(bdi, first);
  for (var next; first; first = next) {
    next = first == last ? null : first.nextSibling;
    bdi.appendChild(first);
  }
}

function kvPrepare(root) {
  var divisions = root.getElementsByTagName('div');
  for (var i = 0; i < divisions.length; ++i) {
    var element = divisions[i];
    var folder = kvFolderPattern.exec(element.id);
    var container = kvContainerPattern.exec(element.id);
    if (folder) {
      var key = element.id.replace(/P$/, '');
      var box = kvContainer(key);
      element.setAttribute('role', 'treeitem');
      element.setAttribute('aria-level', String(parseInt(folder[1], 10) + 1));
      element.setAttribute('aria-expanded', box && kvIsOpen(box) ? 'true' : 'false');
      if (box) element.setAttribute('aria-owns', box.id);
    } else if (container) {
      element.setAttribute('role', 'group');
    } else if (kvIsItemLine(element)) {
      if (!element.textContent.replace(/\s+/g, '')) {
        element.setAttribute('role', 'none');  // a white-space separator
        continue;
      }
      var level = element.className == 'KVR' ? 1 : parseInt(element.className.substring(3), 10) + 2;
      element.setAttribute('role', 'treeitem');
      element.setAttribute('aria-level', String(level));
    } else {
      continue;
    }
    if (element.getAttribute('role') == 'treeitem') {
      kvIsolateCaption(element);
      if (!element.hasAttribute('tabindex')) element.setAttribute('tabindex', '-1');
      // Browsers show no status bar text: the line's status text is its tooltip.
      var status = element.getAttribute('st');
      if (status && !element.getAttribute('title')) element.setAttribute('title', status);
      // The toggle picture says nothing the line's expanded state does not.
      var picture = folder ? kvElement('M' + element.id) : null;
      if (picture && !picture.hasAttribute('alt')) picture.setAttribute('alt', '');
      var links = element.getElementsByTagName('a');
      for (var j = 0; j < links.length; ++j) {
        links[j].setAttribute('tabindex', '-1');
        // The toggle's picture link: the line itself says open or closed.
        if (links[j].getAttribute('href') == 'javascript:void(0);') links[j].setAttribute('aria-hidden', 'true');
      }
    }
  }
}

function kvTreeOf(element) {
  for (var node = element; node && node.nodeType == 1; node = node.parentNode) {
    if (node.getAttribute('role') == 'tree') return node;
  }
  return null;
}

function kvLineOf(element) {
  for (var node = element; node && node.nodeType == 1; node = node.parentNode) {
    if (node.getAttribute('role') == 'treeitem') return node;
    if (node.getAttribute('role') == 'tree') return null;
  }
  return null;
}

function kvIsShown(element) {
  return element.getClientRects().length > 0;
}

function kvShownLines(tree) {
  var all = tree.querySelectorAll('[role="treeitem"]');
  var shown = [];
  for (var i = 0; i < all.length; ++i) {
    if (kvIsShown(all[i])) shown.push(all[i]);
  }
  return shown;
}

function kvFocus(line) {
  var tree = kvTreeOf(line);
  var current = tree ? tree.querySelectorAll('[role="treeitem"][tabindex="0"]') : [];
  for (var i = 0; i < current.length; ++i) current[i].setAttribute('tabindex', '-1');
  line.setAttribute('tabindex', '0');
  line.focus();
}

function kvFolderKey(line) {
  return kvFolderPattern.test(line.id) ? line.id.replace(/P$/, '') : null;
}

// The folder line whose container holds `line`.
function kvParentLine(line) {
  for (var node = line.parentNode; node && node.nodeType == 1; node = node.parentNode) {
    if (node.id && kvContainerPattern.test(node.id)) return kvElement(kvKeyOf(node) + 'P');
    if (node.getAttribute('role') == 'tree') return null;
  }
  return null;
}

// The line's own link: the folder's name or the item's text.
function kvLinkOf(line) {
  var links = line.getElementsByTagName('a');
  for (var i = 0; i < links.length; ++i) {
    if (/^KVL/.test(links[i].className)) return links[i];
  }
  return null;
}

function kvKeyDown(event) {
  if (event.altKey || event.ctrlKey || event.metaKey) return;
  var line = kvLineOf(event.target);
  if (!line) return;
  var tree = kvTreeOf(line);
  var lines = kvShownLines(tree);
  var at = lines.indexOf(line);
  var key = kvFolderKey(line);
  var box = key ? kvContainer(key) : null;
  var open = box ? kvIsOpen(box) : false;
  var name = event.key;
  // On a right-to-left page the key that points into a folder is the left one.
  if (window.getComputedStyle(tree).direction == 'rtl') {
    name = {ArrowRight: 'ArrowLeft', Right: 'Left', ArrowLeft: 'ArrowRight', Left: 'Right'}[name] || name;
  }
  switch (name) {
    case 'ArrowDown':
    case 'Down':
      if (at + 1 < lines.length) kvFocus(lines[at + 1]);
      break;
    case 'ArrowUp':
    case 'Up':
      if (at > 0) kvFocus(lines[at - 1]);
      break;
    case 'Home':
      if (lines.length) kvFocus(lines[0]);
      break;
    case 'End':
      if (lines.length) kvFocus(lines[lines.length - 1]);
      break;
    case 'ArrowRight':
    case 'Right':
      if (box && !open) {
        kvToggle(key, true);
      } else if (box) {
        var first = box.querySelector('[role="treeitem"]');
        if (first && kvIsShown(first)) kvFocus(first);
      }
      break;
    case 'ArrowLeft':
    case 'Left':
      if (box && open) {
        kvToggle(key, false);
      } else {
        var parent = kvParentLine(line);
        if (parent) kvFocus(parent);
      }
      break;
    case 'Enter':
      var link = kvLinkOf(line);
      if (link) {
        link.click();
      } else if (box) {
        kvToggle(key, !open);
      }
      break;
    default:
      return;
  }
  event.preventDefault();
}

// A line the pointer focuses becomes the tree's tab stop.
function kvFocusIn(event) {
  var line = kvLineOf(event.target);
  if (line && line.getAttribute('tabindex') != '0') {
    var tree = kvTreeOf(line);
    var current = tree.querySelectorAll('[role="treeitem"][tabindex="0"]');
    for (var i = 0; i < current.length; ++i) current[i].setAttribute('tabindex', '-1');
    line.setAttribute('tabindex', '0');
  }
}

function kvStartKeyboard() {
  var roots = document.querySelectorAll('div[id^="KVR"]');
  for (var i = 0; i < roots.length; ++i) {
    if (!/^KVR\d+$/.test(roots[i].id)) continue;
    roots[i].setAttribute('role', 'tree');
    kvPrepare(roots[i]);
    var first = roots[i].querySelector('[role="treeitem"]');
    if (first) first.setAttribute('tabindex', '0');
  }
  if (!roots.length) return;
  kvAddSheet('[role="treeitem"]:focus{outline:none}' +
      '[role="treeitem"]:focus-visible{outline:2px solid;outline-offset:-2px}');
  document.addEventListener('keydown', kvKeyDown, false);
  document.addEventListener('focusin', kvFocusIn, false);
}

function kvStart() {
  kvStrictPolicy();
//#ifdef TREE_DYNAMIC_UPDATE
  kvHideFrame();
  kvIndent(document);
//#endif
  kvStartKeyboard();
//#ifdef TREE_COOKIES
  kvRestore();
//#endif
  kvInitialState(document);
//#ifdef MENU_KEEP_VISIBLE
  kvKeepVisible();
//#endif
//#ifdef PLAY_SOUNDS
  kvHoverSounds();
//#endif
  if (typeof autoSync != 'undefined' && autoSync && typeof doAutoSync == 'function') kvAutoSync();
}

// The page's doAutoSync follows the content frame with a timer of script
// text, which a strict policy refuses as it refuses eval: the runtime calls
// it once a pass instead, with the page's setting read at each pass.
function kvAutoSync() {
  var follow = autoSync == 2;
  if (follow) window.autoSync = 1;
  try {
    doAutoSync();
  } finally {
    if (follow) window.autoSync = 2;
  }
  if (follow) setTimeout(kvAutoSync, 2000);
}

// What other scripts of the page may expect of the runtime, where the page
// has no such name of its own.
if (!('addLoadHandler' in window)) {
  window.addLoadHandler = function (handler) {
    window.addEventListener('load', function () {
      var f = typeof handler == 'function' ? handler : window[handler];
      if (typeof f == 'function') f();
    }, false);
  };
}
if (!('navigate' in window)) {
  window.navigate = function (url) {
    window.location.href = url;
  };
}

// A host page's style sheets (its line height, a framework's resets) must
// not change the tree: what its lines rely on is set back to the engine's
// defaults, scoped to the tree and weighing nothing, so that the tree's own
// classes and style attributes still win. In before the tree is parsed, so
// that it paints so at once.
kvAddSheet(':where(div[id^="KVR"]),:where(div[id^="KVR"]) div{line-height:normal}' +
    ':where(div[id^="KVR"]),:where(div[id^="KVR"]) *{box-sizing:content-box}' +
    ':where(div[id^="KVR"]) img{display:inline;max-width:none;vertical-align:baseline}');

window.p06 = p06;
window.itemHL = itemHL;
window.f55 = f55;
window.synchronize = synchronize;
window.addEventListener('load', kvStart, false);
})();
