// Drop-down menu runtime. A generated page defines, per menu, the object
// m<N> with its settings, the item arrays m<N>mn<K>[_<P>...] (five values an
// item: text, link, has-sub-menu, target, attributes) and the bar whose cells
// call chgBg, exM, coM, f55 and f58. This script builds the pop-ups from the
// arrays when they are first opened.
//
// Lines "//#ifdef NAME" ... "//#endif" hold the code of optional features;
// the optimiser keeps them only for menus that use the feature. With every
// block kept the script works all the same.
if (!window.kvMenus) {
window.kvMenus = {};

// State of one menu: its open pop-ups (outermost first) and timers.
function kvState(m) {
  var st = window.kvMenus[m.name];
  if (!st) {
    st = window.kvMenus[m.name] = {open: [], closeTimer: null, openTimer: null, pending: {}};
  }
  return st;
}

function kvAttr(m, i, fallback) {
  var a = m.attr;
  return a && a[i] !== undefined && a[i] !== '' ? a[i] : fallback;
}

// ";b:red;c:blue;s:text;h:bold;i:italic;w:120;p:#eee" and a leading icon.
function kvParseAttributes(text) {
  var r = {icon: '', b: '', c: '', s: '', bold: false, italic: false, w: '', p: ''};
  var parts = (text || '').split(';');
  for (var i = 0; i < parts.length; i++) {
    var part = parts[i];
    if (i == 0) { r.icon = part; continue; }
    var key = part.substring(0, 2), value = part.substring(2);
    if (key == 'b:') r.b = value;
    else if (key == 'c:') r.c = value;
    else if (key == 's:') r.s = value;
    else if (part == 'h:bold') r.bold = true;
    else if (part == 'i:italic') r.italic = true;
    else if (key == 'w:') r.w = value;
    else if (key == 'p:') r.p = value;
  }
  return r;
}

function kvImageFolder(m) { return m.v21 || '.'; }

function kvLink(m, link) {
  if (m.v56 && m.v57 && link.indexOf(m.v56) == 0) return m.v57 + link.substring(m.v56.length);
  return link;
}

function kvEl(id) { return document.getElementById(id); }

function kvPopupId(arrayName) { return 'kvpop_' + arrayName; }

// The pop-up element of an item array, made on first use.
function kvBuildPopup(m, arrayName) {
  var el = kvEl(kvPopupId(arrayName));
  if (el) return el;
  var items = window[arrayName];
  if (!items || !items.length) return null;
  var prop = kvParseAttributes(document[arrayName + 'prop'] || '');
  var size = kvAttr(m, 0, 'x-small'), faces = kvAttr(m, 6, 'Arial');
  var text = kvAttr(m, 3, 'black'), bg = prop.p || kvAttr(m, 4, 'white');
  el = document.createElement('div');
  el.id = kvPopupId(arrayName);
  el.className = m.name + 'pop';
  var s = el.style;
  s.position = 'absolute';
  s.visibility = 'hidden';
  s.left = '0px';
  s.top = '0px';
  s.backgroundColor = bg;
  s.border = (m.bord || 0) + 'px solid ' + (m.borderCol || 'black');
  s.fontFamily = faces;
  s.fontSize = size;
  if (kvAttr(m, 1, false) === true) s.fontWeight = 'bold';
  if (kvAttr(m, 2, false) === true) s.fontStyle = 'italic';
  var width = prop.w || m.v02 || m.v23;
  if (!m.bVarWidth && width) s.width = width + 'px';
//#ifdef MENU_TRANSPARENCY_EFFECT
  if (m.v60) s.opacity = m.v60 / 100;
//#endif
//#ifdef MENU_FILTERS
  if (m.shs > 0) s.boxShadow = m.shs + 'px ' + m.shs + 'px ' + m.shs + 'px ' + (m.shc || 'gray');
  if (m.shs < 0) s.boxShadow = '0 0 ' + (-m.shs) + 'px ' + (m.shc || 'gray');
//#endif
  var html = [];
  var align = m.v22 == 1 ? 'center' : (m.v22 == 2 ? 'right' : 'left');
  for (var i = 0; i + 4 < items.length; i += 5) {
    var pos = i / 5 + 1;
    var a = kvParseAttributes(items[i + 4]);
    var cellBg = a.b;
//#ifdef MENU_MULTIPLE_BACKGROUNDS
    if (!cellBg && m.adbg && m.adbg.length > 1) cellBg = m.adbg[1 + (pos - 1) % (m.adbg.length - 1)];
//#endif
    var style = 'padding:' + (m.vertSpace || 1) + 'px ' + (m.v01 || 2) + 'px ' + (m.vertSpace || 1) + 'px ' +
        (m.ppLeftPad || 5) + 'px;text-align:' + align + ';cursor:pointer;';
    if (cellBg) style += 'background-color:' + cellBg + ';';
    if (m.sep && i + 5 < items.length) style += 'border-bottom:1px solid ' + (m.borderCol || 'black') + ';';
    var textStyle = 'color:' + (a.c || text) + ';text-decoration:none;display:block;';
//#ifdef MENU_POPUP_UNDERLINE_ITEMS
    if (m.popu) textStyle = textStyle.replace('text-decoration:none', 'text-decoration:underline');
//#endif
    if (a.bold) textStyle += 'font-weight:bold;';
    if (a.italic) textStyle += 'font-style:italic;';
    var content = '';
    if (a.icon) content += '<img src="' + a.icon.replace('(imgdir)', kvImageFolder(m)) +
        '" style="border-style:none;vertical-align:middle" alt="" /> ';
    content += items[i];
    if (items[i + 2] == 1 && m.showA) {
      content = '<img src="' + kvImageFolder(m) + '/' + m.fnm + 'ia.gif" width="' + m.iconSize + '" height="' +
          m.iconSize + '" style="float:right;border-style:none;margin-top:2px" alt="" />' + content;
    }
    var link = items[i + 1], target = items[i + 3];
    var cell = '<div class="' + m.name + 'pit" data-pos="' + pos + '" data-cl="' + (a.c || '') + '" data-bg="' +
        (cellBg || '') + '" style="' + style + '">';
    if (link) {
      cell += '<a href="' + kvLink(m, link) + '"' + (target ? ' target="' + target + '"' : '') + ' style="' +
          textStyle + '">' + content + '</a>';
    } else {
      cell += '<span style="' + textStyle + '">' + content + '</span>';
    }
    html.push(cell + '</div>');
  }
  el.innerHTML = html.join('');
  el.onmouseover = function(e) { kvCancelClose(m); kvItemOver(m, arrayName, e || window.event); };
  el.onmouseout = function(e) { kvItemOut(m, arrayName, e || window.event); kvScheduleClose(m); };
  document.body.appendChild(el);
  return el;
}

function kvItemCell(target, popup) {
  for (var n = target; n && n != popup; n = n.parentNode) {
    if (n.getAttribute && n.getAttribute('data-pos')) return n;
  }
  return null;
}

function kvHighlight(m, cell, on) {
  if (!cell) return;
  var link = cell.firstChild;
  cell.style.backgroundColor = on ? kvAttr(m, 7, kvAttr(m, 4, 'white')) : (cell.getAttribute('data-bg') || '');
//#ifdef MENU_MULTIPLE_BACKGROUNDS
  if (on && m.adbg2 && m.adbg2.length > 1) {
    cell.style.backgroundColor = m.adbg2[1 + (cell.getAttribute('data-pos') - 1) % (m.adbg2.length - 1)];
  }
//#endif
  if (link && link.style) link.style.color = on ? kvAttr(m, 5, 'blue') : (cell.getAttribute('data-cl') || kvAttr(m, 3, 'black'));
//#ifdef MENU_BOLD_ON_HOVER
  if (m.boh && link && link.style) link.style.fontWeight = on ? 'bold' : '';
//#endif
}

function kvItemOver(m, arrayName, e) {
  var popup = kvEl(kvPopupId(arrayName));
  var cell = kvItemCell(e && (e.target || e.srcElement), popup);
  if (!cell || cell == popup.kvCurrent) return;
  kvHighlight(m, popup.kvCurrent, false);
  popup.kvCurrent = cell;
  kvHighlight(m, cell, true);
  var pos = +cell.getAttribute('data-pos');
  var items = window[arrayName];
  var st = kvState(m);
  kvCloseAfter(m, arrayName);
  if (items[(pos - 1) * 5 + 2] == 1) {
    var sub = arrayName + '_' + pos;
    var open = function() { kvOpen(m, sub, cell, false); };
    clearTimeout(st.openTimer);
    if (m.itemOverDelay > 0) st.openTimer = setTimeout(open, m.itemOverDelay); else open();
  }
}

function kvItemOut(m, arrayName, e) {
  var popup = kvEl(kvPopupId(arrayName));
  var to = e && (e.relatedTarget || e.toElement);
  if (popup && popup.kvCurrent && !popup.contains(to)) {
    var pos = +popup.kvCurrent.getAttribute('data-pos');
    // An item keeps its highlight while its own pop-up is open.
    if (!kvIsOpen(m, arrayName + '_' + pos)) {
      kvHighlight(m, popup.kvCurrent, false);
      popup.kvCurrent = null;
    }
  }
}

function kvIsOpen(m, arrayName) {
  var open = kvState(m).open;
  for (var i = 0; i < open.length; i++) if (open[i].name == arrayName) return true;
  return false;
}

// Closes the pop-ups opened from inside `arrayName` (all of them for null).
function kvCloseAfter(m, arrayName) {
  var st = kvState(m);
  while (st.open.length && st.open[st.open.length - 1].name != arrayName) {
    var top = st.open.pop();
    top.el.style.visibility = 'hidden';
    if (top.el.kvCurrent) { kvHighlight(m, top.el.kvCurrent, false); top.el.kvCurrent = null; }
    var restore = st.pending[top.name];
    if (restore) { delete st.pending[top.name]; restore(); }
  }
}

function kvOpen(m, arrayName, anchor, topLevel) {
  var el = kvBuildPopup(m, arrayName);
  if (!el || !anchor) return;
  var st = kvState(m);
  var r = anchor.getBoundingClientRect();
  var sx = window.pageXOffset || document.documentElement.scrollLeft || 0;
  var sy = window.pageYOffset || document.documentElement.scrollTop || 0;
  var left, top;
  if (topLevel && m.menuHorizontal) {
    left = r.left + (m.xOff || 0);
    top = r.bottom + (m.yOff || 0);
  } else if (topLevel) {
    left = r.right + (m.xOff || 0);
    top = r.top + (m.yOff || 0);
  } else {
    left = r.right + (m.xSOff || 0);
    top = r.top + (m.ySOff || 0);
  }
//#ifdef MENU_ENABLE_REVERSED_POPUPS
  if (m.rev && !(topLevel && m.menuHorizontal)) left = r.left - el.offsetWidth - (topLevel ? m.xOff || 0 : m.xSOff || 0);
//#endif
  el.style.left = (left + sx) + 'px';
  el.style.top = (top + sy) + 'px';
  el.style.zIndex = ++window.maxZ;
//#ifdef MENU_SCROLL
  var room = (window.innerHeight || document.documentElement.clientHeight) - top - 4;
  if (el.scrollHeight > room && room > 40) { el.style.maxHeight = room + 'px'; el.style.overflowY = 'auto'; }
//#endif
  el.style.visibility = 'visible';
  st.open.push({name: arrayName, el: el});
//#ifdef PLAY_SOUNDS
  f55('sndMnu3');
//#endif
}

function kvScheduleClose(m) {
  var st = kvState(m);
  if (!m.mout) return;
  clearTimeout(st.closeTimer);
  st.closeTimer = setTimeout(function() { kvCloseAfter(m, null); }, m.closeDelay > 0 ? m.closeDelay : 1);
}

function kvCancelClose(m) { clearTimeout(kvState(m).closeTimer); }

// Highlights a top-level cell (mode 3) or restores it (mode 0). Without
// `now`, a cell whose pop-up is open keeps its highlight until it closes.
function chgBg(m, id, mode, now) {
  var cell = kvEl(id);
  if (!cell) return;
  var link = kvEl(id + 'a');
  var apply = function(on) {
    cell.style.backgroundColor = on ? (m.tlmHlBg || m.tlmOrigBg) : m.tlmOrigBg;
    if (link && link.style) link.style.color = on ? m.tlmHlCol : m.tlmOrigCol;
//#ifdef MENU_BOLD_ON_HOVER
    if (m.boh && link && link.style) link.style.fontWeight = on ? 'bold' : '';
//#endif
  };
  var st = kvState(m);
  if (mode == 3) {
    kvCancelClose(m);
    apply(true);
    return;
  }
  var popup = cell.getAttribute('data-kvpopup');
  if (!now && popup && kvIsOpen(m, popup)) st.pending[popup] = function() { apply(false); };
  else apply(false);
}

// Opens the pop-up `arrayName` at the top-level element `anchorId`;
// 'none' closes every open pop-up of the menu.
function exM(m, arrayName, anchorId, e) {
  var st = kvState(m);
  kvCancelClose(m);
  if (arrayName == 'none') { kvCloseAfter(m, null); return; }
  if (kvIsOpen(m, arrayName)) { kvCloseAfter(m, arrayName); return; }
  kvCloseAfter(m, null);
  var anchor = kvEl(anchorId);
  if (anchor) anchor.setAttribute('data-kvpopup', arrayName);
  var open = function() { kvOpen(m, arrayName, anchor, true); };
  clearTimeout(st.openTimer);
  if (m.itemOverDelay > 0 && e && e.type == 'mouseover') st.openTimer = setTimeout(open, m.itemOverDelay); else open();
}

// The pointer left a top-level cell: its pop-ups close after the delay
// unless the pointer comes back.
function coM(m, arrayName) {
  clearTimeout(kvState(m).openTimer);
  kvScheduleClose(m);
}

function f55(id) {
//#ifdef PLAY_SOUNDS
  var el = kvEl(id);
  try { if (el && el.play) el.play(); } catch (ignored) {}
//#endif
}

// Feedback on pressing a top-level link; the link itself navigates.
function f58(id) {
  var link = kvEl(id);
  if (link && link.style) link.style.opacity = 0.7;
  setTimeout(function() { if (link && link.style) link.style.opacity = ''; }, 200);
//#ifdef PLAY_SOUNDS
  f55('sndMnu2');
//#endif
}

function addLoadHandler(name) {
  window.addEventListener('load', function() { if (typeof window[name] == 'function') window[name](); });
}
if (!window.navigate) window.navigate = function(url) { window.location.href = url; };

// A click outside closes the pop-ups of menus that close on a click.
document.addEventListener('mousedown', function(e) {
  for (var name in window.kvMenus) {
    var m = window[name];
    if (!m || m.mout) continue;
    var inside = false;
    for (var n = e.target; n; n = n.parentNode) {
      if (n.id && (n.id.indexOf('kvpop_' + name) == 0 || n.id.indexOf(name + 'tlm') == 0)) inside = true;
    }
    if (!inside) kvCloseAfter(m, null);
  }
});

// The relative prefix of tracked paths becomes the menu's folder.
document.addEventListener('DOMContentLoaded', function() {
  for (var k = 1; k <= (window.lastm || 1); k++) {
    var m = window['m' + k];
    if (!m) continue;
    kvState(m);
//#ifdef MENU_TOP_DYNAMIC_CREATION
    if (window.kvBuildDynamicBar) window.kvBuildDynamicBar(m);
//#endif
    if (!m.v56 || !m.v57) continue;
    var links = document.getElementsByTagName('a');
    for (var i = 0; i < links.length; i++) {
      var href = links[i].getAttribute('href');
      if (links[i].className == m.name + 'CL0' && href && href.indexOf(m.v56) == 0) links[i].setAttribute('href', kvLink(m, href));
    }
  }
});
}
if (window.lastm && window['m' + window.lastm]) kvState(window['m' + window.lastm]);
