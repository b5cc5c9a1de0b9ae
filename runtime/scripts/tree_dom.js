// Tree menu runtime: opens and closes the folders of a generated tree menu,
// loads the folders of a tree with dynamic updates on demand, marks the item
// of the current page, and remembers the open folders when asked.
//
// The page's script block defines the variables read here (n03, dynPref, n04,
// imf0..imf3, syncEl, singleFolder, autoSync, syncBgColor, syncTxColor, nDays)
// before this file loads. A folder "I<level>KVE<n>KVP" has its toggle picture
// "MI<level>KVE<n>KVP" and its container "I<level>KVE<n>KVC", which with
// dynamic updates starts as the placeholder "I<level>KVE<n>KVCPH" and is
// filled from the page dynPref + "I<level>KVE<n>KVC.htm".
//
// Lines between "//#ifdef NAME" and "//#endif" are kept only for menus that
// use the feature; everything works with every block kept, and in a copy that
// never passed through the optimiser.

var kvFolderPattern = /^I(\d+)KVE(\d+)KVP$/;
var kvContainerPattern = /^I\d+KVE\d+KVC(PH)?$/;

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

function kvIsOpen(container) {
  return container.style.display != 'none';
}

function kvShow(key, open) {
  var box = kvContainer(key);
  if (!box) return;
  box.style.display = open ? 'block' : 'none';
  var picture = kvElement('M' + key + 'P');
  if (picture && typeof imf0 != 'undefined') picture.src = open ? imf1 : imf0;
//#ifdef TREE_DYNAMIC_UPDATE
  if (open && /PH$/.test(box.id) && !box.kvLoaded) kvLoad(key, box);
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
// Pages load one after the other through the hidden frame.
var kvQueue = [];

function kvLoad(key, box) {
  box.kvLoaded = 'queued';
  kvQueue.push({key: key, box: box});
  if (kvQueue.length == 1) kvLoadNext();
}

function kvLoadNext() {
  if (!kvQueue.length) return;
  var job = kvQueue[0];
  var frame = document.getElementsByName('dyntree_frame')[0];
  var done = function (loaded) {
    job.box.kvLoaded = loaded;
    kvQueue.shift();
    kvLoadNext();
  };
  if (!frame) {
    done(false);
    return;
  }
  frame.src = dynPref + job.key + 'C.htm';
  var tries = 0;
  var timer = setInterval(function () {
    var doc = null;
    try {
      doc = frame.contentDocument || frame.contentWindow.document;
    } catch (e) {
      doc = null;
    }
    var source = doc && doc.getElementById('docLoaded') ? doc.getElementById(job.key + 'C') : null;
    if (source) {
      clearInterval(timer);
      job.box.innerHTML = source.innerHTML;
      kvOpenToStartLevel(job.box);
      done(true);
    } else if (++tries > 200) {
      clearInterval(timer);
      done(false);
    }
  }, 50);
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

// Folders above the level from which the tree starts collapsed start open.
function kvOpenToStartLevel(root) {
  var folders = kvFolders(root);
  for (var i = 0; i < folders.length; ++i) {
    if (folders[i].level < n04) kvShow(folders[i].key, true);
  }
}

// Toggles folder <n> of <level>.
function p06(e, level, n) {
  var key = 'I' + level + 'KVE' + n + 'KV';
  var box = kvContainer(key);
  if (!box) return false;
  var open = !kvIsOpen(box);
//#ifdef TREE_SINGLE_FOLDER
  if (open && singleFolder) kvCloseSiblings(box);
//#endif
  kvShow(key, open);
//#ifdef TREE_COOKIES
  kvRemember();
//#endif
  return false;
}

// With a status text: shows it, and the colour behind the line when given;
// without: restores both.
function itemHL(element, status, colour) {
  if (arguments.length < 2) {
    window.status = '';
    if (element.kvBackground !== undefined) {
      element.style.backgroundColor = element.kvBackground;
      element.kvBackground = undefined;
    }
    return true;
  }
  window.status = status || '';
  if (colour) {
    if (element.kvBackground === undefined) element.kvBackground = element.style.backgroundColor;
    element.style.backgroundColor = colour;
  }
  return true;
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
function f55(id) {
  var sound = kvElement(id);
  try {
    if (sound && sound.play) sound.play();
  } catch (e) {
  }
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
  if (!target) return;
  for (var node = target.parentNode; node; node = node.parentNode) {
    if (node.id && kvContainerPattern.test(node.id) && !kvIsOpen(node)) kvShow(kvKeyOf(node), true);
  }
  var line = target.parentNode;
  if (syncEl && syncEl != line) {
    syncEl.style.backgroundColor = syncEl.kvSyncBackground;
    syncEl.style.color = syncEl.kvSyncColour;
  }
  if (syncEl != line) {
    line.kvSyncBackground = line.style.backgroundColor;
    line.kvSyncColour = line.style.color;
  }
  if (syncBgColor) line.style.backgroundColor = syncBgColor;
  if (syncTxColor) line.style.color = syncTxColor;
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
  var folders = kvFolders();
  for (var i = 0; i < folders.length; ++i) {
    var box = kvContainer(folders[i].key);
    if (box && kvIsOpen(box)) open.push(folders[i].key);
  }
  var expires = new Date(new Date().getTime() + nDays * 86400000);
  document.cookie = kvCookieName() + '=' + encodeURIComponent(open.join('|')) + '; expires=' + expires.toUTCString() +
      '; path=/';
}

// The folders that were open when the visitor left; false without a record.
function kvRestore() {
  if (!nDays) return false;
  var parts = document.cookie.split(/;\s*/);
  for (var i = 0; i < parts.length; ++i) {
    if (parts[i].indexOf(kvCookieName() + '=') != 0) continue;
    var open = decodeURIComponent(parts[i].substring(kvCookieName().length + 1)).split('|');
    var folders = kvFolders();
    for (var j = 0; j < folders.length; ++j) {
      var key = folders[j].key;
      var wanted = false;
      for (var k = 0; k < open.length; ++k) wanted = wanted || open[k] == key;
      kvShow(key, wanted);
    }
    return true;
  }
  return false;
}
//#endif

function kvStart() {
  var restored = false;
//#ifdef TREE_COOKIES
  restored = kvRestore();
//#endif
  if (!restored) kvOpenToStartLevel(document);
  if (typeof autoSync != 'undefined' && autoSync && typeof doAutoSync == 'function') doAutoSync();
}

// What other scripts of the page may expect of the runtime.
if (typeof window.addLoadHandler != 'function') {
  window.addLoadHandler = function (handler) {
    window.addEventListener('load', function () {
      var f = typeof handler == 'function' ? handler : window[handler];
      if (typeof f == 'function') f();
    }, false);
  };
}
if (typeof window.navigate != 'function') {
  window.navigate = function (url) {
    window.location.href = url;
  };
}

window.addEventListener('load', kvStart, false);
