// Drop-down menu runtime.
//
// A generated page defines, per menu, the object m<N> (m1, m2, ...; the
// global lastm holds the highest N), the item arrays m<N>mn<K>[_<P>...] (five
// values an item: text, link, 1 when it opens a pop-up, target frame,
// attribute text) and the top-level bar, whose elements call chgBg, exM, coM,
// f55 and f58 (the designer's own pages also call addLoadHandler and
// navigate). This script builds a pop-up from its array only when it is
// first opened, places it inside the window, and gives the bar and the
// pop-ups the keyboard and the roles of a menu bar.
//
// Attribute text of an item: an optional icon ("(imgdir)/name", the image
// folder is v21) followed by ";b:" background, ";c:" text colour, ";s:"
// status text (shown as the item's tooltip), ";h:bold", ";i:italic". The
// pop-up's own ";w:" width and ";p:" background come from
// document.<array>prop.
//
// The menu object's variables:
//   name, fnm        object name; prefix of the menu's pictures (fnm + "ia.gif"
//                    arrow, "sup.gif"/"sdown.gif" scroll buttons)
//   attr             pop-up look: font size, bold, italic, text colour,
//                    background, highlight text colour, font faces, highlight
//                    background, top-level text colour, top-level background
//   adbg, adbg2      item backgrounds and highlight backgrounds taken in turn
//                    by position (entry 0 unused)
//   v55              scroll delay in ms of a pop-up taller than the window:
//                    above 0, scroll buttons appear that move it while hovered
//   scrollStep       pixels a scroll button moves per step
//   scrollHeight     height in pixels of the band around a scroll button
//   fadingSteps      steps of the fade-in
//   bShowDel         fade-in time in ms (0: none)
//   scrDel           scroll-out (unrolling) time in ms (0: none)
//   transTLO         1: effects only on the pop-ups of the top-level items
//   itemOverDelay    ms the pointer rests on an item before its pop-up opens
//   closeDelay       ms after the pointer left the menu before it closes
//   mout             true: the menu closes when the pointer leaves it; false:
//                    on a click elsewhere
//   fixSB            1: a blank frame (twsblank.htm) lies under every pop-up,
//                    so that embedded objects of the page do not cover it
//   bkv              keep the bar visible when the page scrolls: 0 no, else
//                    its distance from the window's top (-1: 0)
//   v62              mark the item of the page shown: 1 this page, 2 the
//                    page of the content frame
//   v21              image folder URL; v56/v57: a link prefix and the folder
//                    that replaces it (links relative to the menu's folder)
//   maxlev           depth of the item tree
//   v22              pop-up text alignment: 0 left, 1 center, 2 right
//   sepH             height of a white-space separator (an item "-")
//   bHlNL            1: items without link are highlighted too
//   showA, iconSize  arrow on items that open a pop-up, and its size
//   bVarWidth        1: pop-ups as wide as their texts; else v02 (= v23)
//   levelOffset      (tree menus only)
//   bord, borderCol  pop-up border width and colour; bIncBorder: the width
//                    includes the border
//   vertSpace        vertical padding of a pop-up item; ppLeftPad and v01
//                    its left and right padding
//   sep              1: a line between pop-up items
//   rev              1: pop-ups open upwards (horizontal bar) or to the left
//   shs, shc         shadow size (below 0: glow of that size) and colour
//   popu             1: pop-up links underlined
//   xOff, yOff       offset of a top-level pop-up from its item
//   xSOff, ySOff     offset of a deeper pop-up from its item
//   v19              the menu lies in a frameset; v20: pop-ups stay in the
//                    menu's own frame; v24 the frame the pop-ups are drawn
//                    in; cntFrame the frame links load into; menuFrame the
//                    bar's frame; menuPos where the bar lies: 0 left, 1 right,
//                    2 top, 3 bottom
//   tlmOrigBg, tlmOrigCol, tlmHlBg, tlmHlCol   top-level colours, normal
//                    and highlighted
//   boh              1: bold on hover
//   v25              the bitmap scheme's backgrounds were copied as pictures
//   v52              the bar is drawn as pictures with hover pictures
//   v60              pop-up opacity in percent (0: opaque)
//   v11              pop-ups drawn on the bitmap scheme's backgrounds (the
//                    preloaded pictures <name>menubg4/5/6); v10 height of the
//                    top part
//   v54              width of the icon column of pop-up items
//   menuHorizontal   the bar is a row (else a column)
//   v17, v17Timeout, v18, targetFrame, v29, v29Str: reserved, not read.
(function () {
'use strict';
var W = window, D = document;
if (W.chgBg && W.chgBg.kvRuntime) return;  // several menus write this script

var states = {};
var runtimeFolder = (function () {
  var s = D.currentScript, src = s && s.src ? s.src : '';
  return src.substring(0, src.lastIndexOf('/') + 1);
})();
var sounds = {};
var KEY_NEXT = {ArrowDown: 1, ArrowUp: -1};
var SCROLL_PICTURE = 16;  // height of the scroll buttons' pictures
var CASCADE_INDENT = 16;  // a pop-up below its item, for want of room beside it

function byId(id, doc) { return (doc || D).getElementById(id); }
function on(el, type, fn) { el.addEventListener(type, fn, false); }
function px(n) { return Math.round(n) + 'px'; }

function state(m) {
  var st = states[m.name];
  if (!st) {
    st = states[m.name] = {m: m, open: [], built: {}, top: null, closeTimer: 0, openTimer: 0,
                           scrollTimer: 0, pending: null, orig: {}, sync: null};
  }
  return st;
}

function attr(m, i, fallback) {
  var a = m.attr;
  return a && a[i] !== undefined && a[i] !== '' ? a[i] : fallback;
}

function parseAttributes(text) {
  var r = {icon: '', b: '', c: '', s: '', bold: false, italic: false, w: '', p: ''};
  var parts = (text || '').split(';');
  r.icon = parts[0];
  for (var i = 1; i < parts.length; i++) {
    var key = parts[i].substring(0, 2), value = parts[i].substring(2);
    if (key == 'b:') r.b = value;
    else if (key == 'c:') r.c = value;
    else if (key == 's:') r.s = value;
    else if (key == 'w:') r.w = value;
    else if (key == 'p:') r.p = value;
    else if (parts[i] == 'h:bold') r.bold = true;
    else if (parts[i] == 'i:italic') r.italic = true;
  }
  return r;
}

function escapeAttr(text) {
  return String(text).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

function link(m, url) {
  if (m.v56 && m.v57 && url.indexOf(m.v56) == 0) return m.v57 + url.substring(m.v56.length);
  return url;
}

function cycle(list, pos) { return list && list.length > 1 ? list[1 + (pos - 1) % (list.length - 1)] : ''; }

// Asked at every opening: the visitor may change the setting at any time.
function animate(m, level) {
  var reduce = W.matchMedia && W.matchMedia('(prefers-reduced-motion: reduce)').matches;
  return !reduce && !(m.transTLO == 1 && level > 1);
}

// ---- frames --------------------------------------------------------------

function findFrame(win, name, depth) {
  if (!name || depth > 4) return null;
  try {
    for (var i = 0; i < win.frames.length; i++) {
      var f = win.frames[i];
      if (f.name == name) return f;
      var inner = findFrame(f, name, depth + 1);
      if (inner) return inner;
    }
  } catch (e) { /* a frame of another site */ }
  return null;
}

// The window the top-level pop-ups are drawn in: the content frame unless
// they stay in the menu's own frame.
function popupWindow(m) {
  if (!m.v19 || m.v20) return W;
  var f = findFrame(W.top, m.v24 || m.cntFrame, 0);
  try { if (f && f.document && f.document.body) return f; } catch (e) { /* another site */ }
  return W;
}

// A URL as the menu's own page resolves it, for pop-ups in another frame.
function absolute(url, doc) {
  if (doc == D || !url) return url;
  var a = D.createElement('a');
  a.href = url;
  return a.href;
}

// ---- sounds --------------------------------------------------------------

// The page's sound elements become audio elements, which every browser plays.
function prepareSounds() {
  for (var k = 1; k <= 3; k++) {
    var id = 'sndMnu' + k, el = byId(id);
    if (!el || sounds[id]) continue;
    var audio = D.createElement('audio');
    audio.src = el.getAttribute('src');
    audio.preload = 'auto';
    audio.setAttribute('aria-hidden', 'true');
    el.parentNode.replaceChild(audio, el);
    audio.id = id;
    sounds[id] = audio;
  }
}

function play(id) {
  var audio = sounds[id];
  if (!audio) return;
  try {
    audio.currentTime = 0;
    var p = audio.play();
    if (p && p.catch) p.catch(function () { /* not allowed before the visitor interacted */ });
  } catch (e) { /* no audio */ }
}

// ---- pop-up building -----------------------------------------------------

function focusStyle(doc) {
  if (doc.kvStyled) return;
  doc.kvStyled = true;
  var style = doc.createElement('style');
  style.textContent = '.kvmi:focus{outline:2px dotted currentColor;outline-offset:-3px}' +
      '.kvpop a,.kvpop span{display:block}';
  (doc.head || doc.body).appendChild(style);
}

function backgroundPicture(m, k) {
  var pre = byId(m.name + 'menubg' + k);
  return pre && pre.getAttribute('src') ? pre.src : (m.v21 || '.') + '/' + m.fnm + 'bg' + k + (m.v25 ? '.gif' : '.png');
}

function itemHtml(m, items, i, pos, last, doc) {
  var text = items[i], url = items[i + 1], sub = items[i + 2] == 1, a = parseAttributes(items[i + 4]);
  if (text == '-' && !url && !sub) {
    return '<div role="separator" style="height:' + (m.sepH || 0) + 'px;font-size:0"></div>';
  }
  var bg = a.b || cycle(m.adbg, pos);
  var align = m.v22 == 1 ? 'center' : (m.v22 == 2 ? 'right' : 'left');
  var cell = 'padding:' + (m.vertSpace || 1) + 'px ' + (m.v01 || 0) + 'px ' + (m.vertSpace || 1) + 'px ' +
      (m.ppLeftPad || 0) + 'px;text-align:' + align + ';cursor:pointer;';
  if (bg) cell += 'background-color:' + bg + ';';
  if (m.sep && !last) cell += 'border-bottom:1px solid ' + (m.borderCol || 'black') + ';';
  var colour = a.c || attr(m, 3, 'black');
  var look = 'color:' + colour + ';text-decoration:' + (m.popu ? 'underline' : 'none') + ';';
  if (a.bold || attr(m, 1, false) === true) look += 'font-weight:bold;';
  if (a.italic || attr(m, 2, false) === true) look += 'font-style:italic;';
  if (m.bVarWidth) look += 'white-space:nowrap;';
  var content = '';
  if (sub && m.showA) {
    content += '<img src="' + escapeAttr(absolute((m.v21 || '.') + '/' + m.fnm + 'ia.gif', doc)) + '" width="' +
        m.iconSize + '" height="' + m.iconSize + '" style="float:right;border-style:none;margin:2px 0 0 4px" alt="" />';
  }
  var icon = a.icon ? '<img src="' + escapeAttr(absolute(a.icon.replace('(imgdir)', m.v21 || '.'), doc)) +
      '" style="border-style:none;vertical-align:middle" alt="" /> ' : '';
  if (m.v54 > 0) icon = '<span style="display:inline-block;width:' + m.v54 + 'px">' + icon + '</span>';
  content += icon + text;
  var common = ' class="kvmi" role="menuitem" tabindex="-1" style="' + escapeAttr(look) + '"' +
      (a.s ? ' title="' + escapeAttr(a.s) + '"' : '') + (sub ? ' aria-haspopup="true" aria-expanded="false"' : '');
  var target = items[i + 3] || (m.v19 ? m.cntFrame : '');
  var body = url ? '<a href="' + escapeAttr(absolute(link(m, url), doc)) + '"' +
      (target ? ' target="' + escapeAttr(target) + '"' : '') + common + '>' + content + '</a>'
      : '<span' + common + '>' + content + '</span>';
  return '<div role="none" data-pos="' + pos + '" data-bg="' + escapeAttr(bg) + '" data-cl="' + escapeAttr(colour) +
      '" style="' + escapeAttr(cell) + '">' + body + '</div>';
}

function buildPopup(st, name, doc) {
  var el = st.built[name];
  if (el && el.ownerDocument == doc && doc.body.contains(el)) return el;
  var items = W[name];
  if (!items || items.length < 5) return null;
  var m = st.m;
  var prop = parseAttributes(D[name + 'prop'] || '');
  focusStyle(doc);
  el = doc.createElement('div');
  el.id = 'kvpop_' + name;
  el.className = m.name + 'pop kvpop';
  el.setAttribute('role', 'menu');
  var s = el.style;
  s.position = 'absolute';
  s.visibility = 'hidden';
  s.left = s.top = '0px';
  s.margin = '0';
  s.backgroundColor = prop.p || (m.v11 ? 'transparent' : attr(m, 4, 'white'));
  s.border = (m.bord || 0) + 'px solid ' + (m.borderCol || 'black');
  if (m.bIncBorder) s.boxSizing = 'border-box';
  s.fontFamily = attr(m, 6, 'Arial');
  s.fontSize = attr(m, 0, 'x-small');
  var width = prop.w || m.v02 || m.v23;
  if (!m.bVarWidth && width > 0) s.width = width + 'px';
  if (m.v60 > 0) s.opacity = m.v60 / 100;
  if (m.shs > 0) s.boxShadow = m.shs + 'px ' + m.shs + 'px ' + m.shs + 'px ' + (m.shc || 'gray');
  if (m.shs < 0) s.boxShadow = '0 0 ' + (-m.shs) + 'px ' + (m.shc || 'gray');
  var html = [];
  var count = items.length / 5 | 0;
  for (var pos = 1; pos <= count; pos++) html.push(itemHtml(m, items, (pos - 1) * 5, pos, pos == count, doc));
  var list = '<div class="kvlist" role="none" style="overflow-y:auto;overflow-x:hidden' +
      (m.v11 ? ';background:url(&quot;' + escapeAttr(absolute(backgroundPicture(m, 5), doc)) + '&quot;) repeat-y' : '') +
      '">' + html.join('') + '</div>';
  if (m.v11) {
    var edge = function (k, height) {
      var url = escapeAttr(absolute(backgroundPicture(m, k), doc));
      return height > 0 ? '<div role="none" style="height:' + height + 'px;background:url(&quot;' + url +
          '&quot;) no-repeat"></div>' : '<img src="' + url + '" alt="" style="display:block" />';
    };
    list = edge(4, m.v10) + list + edge(6, 0);
  }
  el.innerHTML = list;
  el.kvList = el.querySelector('.kvlist');
  el.kvName = name;
  on(el, 'mouseover', function (e) { cancelClose(st); itemOver(st, el, e.target); });
  on(el, 'mouseout', function (e) {
    if (!el.contains(e.relatedTarget)) { itemLeave(st, el); scheduleClose(st); }
  });
  on(el, 'keydown', function (e) { popupKey(st, el, e); });
  on(el, 'focusin', function (e) { var c = cellOf(e.target, el); if (c) setCurrent(st, el, c); });
  on(el, 'click', function (e) {
    var c = cellOf(e.target, el);
    // A folder with a link of its own follows it; one without opens.
    if (c && subName(el, c) && itemOf(c).tagName != 'A') { e.preventDefault(); openSub(st, el, c, true); return; }
    if (c && c.querySelector('a')) W.setTimeout(function () { closeTo(st, 0); }, 0);
  });
  watchOutside(st, doc);
  doc.body.appendChild(el);
  st.built[name] = el;
  return el;
}

// A menu that does not close on leaving it closes on a click elsewhere.
function watchOutside(st, doc) {
  var flag = 'kvOutside' + st.m.name;
  if (st.m.mout || doc[flag]) return;
  doc[flag] = true;
  on(doc, 'mousedown', function (e) {
    for (var n = e.target; n; n = n.parentNode) {
      if (n.classList && (n.classList.contains('kvpop') || n.classList.contains('kvmi'))) return;
      if (st.top && st.top.container && n == st.top.container) return;
    }
    closeTo(st, 0);
  });
}

function cellOf(node, popup) {
  for (var n = node; n && n != popup; n = n.parentNode) {
    if (n.getAttribute && n.getAttribute('data-pos')) return n;
  }
  return null;
}

function itemOf(cell) { return cell.lastChild; }

function subName(popup, cell) {
  var items = W[popup.kvName], pos = +cell.getAttribute('data-pos');
  return items && items[(pos - 1) * 5 + 2] == 1 ? popup.kvName + '_' + pos : '';
}

function highlight(st, cell, lit) {
  var m = st.m, pos = +cell.getAttribute('data-pos'), item = itemOf(cell);
  var dummy = item.tagName != 'A' && !subName(cell.parentNode.parentNode, cell);
  if (lit && dummy && !m.bHlNL) return;
  var bg = lit ? (cycle(m.adbg2, pos) || attr(m, 7, '')) : cell.getAttribute('data-bg');
  cell.style.backgroundColor = bg || '';
  item.style.color = lit ? attr(m, 5, 'blue') : cell.getAttribute('data-cl');
  if (m.boh) item.style.fontWeight = lit ? 'bold' : '';
}

function setCurrent(st, popup, cell) {
  if (popup.kvCurrent == cell) return;
  if (popup.kvCurrent) highlight(st, popup.kvCurrent, false);
  popup.kvCurrent = cell;
  if (cell) highlight(st, cell, true);
}

function itemOver(st, popup, target) {
  var cell = cellOf(target, popup);
  if (!cell || cell == popup.kvCurrent) return;
  setCurrent(st, popup, cell);
  var level = levelOf(st, popup);
  W.clearTimeout(st.openTimer);
  if (!subName(popup, cell)) { closeTo(st, level); return; }
  var open = function () { openSub(st, popup, cell, false); };
  if (st.m.itemOverDelay > 0) st.openTimer = W.setTimeout(open, st.m.itemOverDelay); else open();
}

// The pointer left a pop-up: its item keeps its highlight while its own
// pop-up is open.
function itemLeave(st, popup) {
  var cell = popup.kvCurrent;
  if (cell && !isOpen(st, subName(popup, cell))) setCurrent(st, popup, null);
}

function levelOf(st, popup) {
  for (var i = 0; i < st.open.length; i++) if (st.open[i].el == popup) return i + 1;
  return 0;
}

function isOpen(st, name) {
  if (!name) return false;
  for (var i = 0; i < st.open.length; i++) if (st.open[i].name == name) return true;
  return false;
}

function openSub(st, popup, cell, focusFirst) {
  var name = subName(popup, cell), level = levelOf(st, popup);
  if (!name || !level) return;
  if (!isOpen(st, name)) {
    closeTo(st, level);
    open(st, name, {cell: cell, popup: popup, opener: itemOf(cell)}, level + 1, popup.ownerDocument);
  }
  if (focusFirst) focusItem(st.open[level], 0);
}

// ---- showing, placing, closing -------------------------------------------

function open(st, name, anchor, level, doc) {
  var el = buildPopup(st, name, doc);
  if (!el) return null;
  var m = st.m, entry = {name: name, el: el, anchor: anchor, level: level, up: false, left: !!m.rev};
  closeTo(st, level - 1);
  el.style.display = '';
  el.style.zIndex = W.maxZ = (W.maxZ || 1000) + 1;
  st.open.push(entry);
  place(st, entry);
  reveal(m, entry);
  if (anchor.opener) {
    anchor.opener.setAttribute('aria-expanded', 'true');
    var label = anchor.opener.textContent.replace(/\s+/g, ' ').trim() || anchor.opener.getAttribute('alt');
    if (label) el.setAttribute('aria-label', label);
  }
  if (m.fixSB) shim(entry, true);
  play('sndMnu3');
  return entry;
}

function anchorRect(st, entry) {
  var a = entry.anchor, r;
  if (a.cell) {
    var c = a.cell.getBoundingClientRect(), p = a.popup.getBoundingClientRect();
    return {left: p.left, right: p.right, top: c.top, bottom: c.bottom};
  }
  r = a.el.getBoundingClientRect();
  if (a.coords) {
    return {left: r.left + a.coords[0], top: r.top + a.coords[1], right: r.left + a.coords[2],
            bottom: r.top + a.coords[3]};
  }
  return {left: r.left, right: r.right, top: r.top, bottom: r.bottom};
}

// Places a pop-up beside its item inside the window: it opens to the other
// side, or upwards, where it would cross an edge, and scrolls when it is
// taller than the window.
function place(st, entry) {
  var m = st.m, el = entry.el, doc = el.ownerDocument, win = doc.defaultView;
  var list = el.kvList, root = doc.documentElement;
  var vw = root.clientWidth || win.innerWidth, vh = win.innerHeight || root.clientHeight;
  list.style.maxHeight = '';
  removeScrollButtons(el);
  var w = el.offsetWidth, h = el.offsetHeight;
  if (h > vh) {
    var frame = h - list.offsetHeight;
    list.style.maxHeight = px(Math.max(vh - frame, 20));
    if (m.v55 > 0) addScrollButtons(st, el);
    h = el.offsetHeight;
  }
  var r = anchorRect(st, entry), left, top;
  var first = entry.level == 1, xo = first ? m.xOff || 0 : m.xSOff || 0, yo = first ? m.yOff || 0 : m.ySOff || 0;
  if (first && doc != D) {
    // In the content frame, at the edge that meets the menu frame.
    var pos = m.menuPos;
    left = pos == 0 ? xo : (pos == 1 ? vw - w - xo : r.left + xo);
    top = pos == 2 ? yo : (pos == 3 ? vh - h - yo : r.top + yo);
  } else if (first && m.menuHorizontal) {
    left = r.left + xo;
    var below = r.bottom + yo, above = r.top - h - yo;
    entry.up = m.rev ? !(above < 0 && below + h <= vh) : (below + h > vh && above >= 0);
    top = entry.up ? above : below;
    if (left + w > vw) left = r.right - w;
    entry.left = false;
  } else {
    var parent = first ? null : st.open[entry.level - 2];
    var toLeft = parent ? parent.left : !!m.rev;
    var right = r.right + xo, leftSide = r.left - w - xo;
    if (toLeft && leftSide < 0 && right + w <= vw) toLeft = false;
    else if (!toLeft && right + w > vw && leftSide >= 0) toLeft = true;
    entry.left = toLeft;
    if (right + w > vw && leftSide < 0) {
      // No room beside the item (a narrow window or menu frame): below it,
      // a little indented, so that the item stays in sight.
      var indent = first ? 0 : CASCADE_INDENT;
      left = toLeft ? r.right - w - indent : r.left + indent;
      entry.up = r.bottom + h > vh && r.top - h >= 0;
      top = entry.up ? r.top - h : r.bottom;
    } else {
      left = toLeft ? leftSide : right;
      top = r.top + yo;
      if (top + h > vh) top = vh - h;
    }
  }
  left = Math.max(0, Math.min(left, vw - w));
  top = Math.max(0, Math.min(top, vh - h));
  el.style.left = px(left + (win.pageXOffset || 0));
  el.style.top = px(top + (win.pageYOffset || 0));
  if (el.kvShim) sizeShim(el);
}

function reveal(m, entry) {
  var s = entry.el.style, opacity = m.v60 > 0 ? m.v60 / 100 : 1;
  s.transition = '';
  s.clipPath = '';
  var effect = animate(m, entry.level);
  if (effect && m.scrDel > 0) {
    s.clipPath = entry.up ? 'inset(100% 0 0 0)' : 'inset(0 0 100% 0)';
    s.visibility = 'visible';
    void entry.el.offsetHeight;
    s.transition = 'clip-path ' + m.scrDel + 'ms linear';
    s.clipPath = 'inset(0 0 0 0)';
  } else if (effect && m.bShowDel > 0) {
    s.opacity = 0;
    s.visibility = 'visible';
    void entry.el.offsetHeight;
    s.transition = 'opacity ' + m.bShowDel + 'ms steps(' + Math.max(m.fadingSteps || 2, 2) + ',end)';
    s.opacity = opacity;
  } else {
    s.visibility = 'visible';
  }
}

function addScrollButtons(st, el) {
  var m = st.m, list = el.kvList, doc = el.ownerDocument;
  var make = function (picture, direction) {
    var b = doc.createElement('div');
    b.className = 'kvscroll';
    b.setAttribute('aria-hidden', 'true');
    // A fixed band, so that the pop-up's height is known before the picture loads.
    var band = SCROLL_PICTURE + (m.scrollHeight || 0);
    b.style.cssText = 'text-align:center;cursor:pointer;overflow:hidden;line-height:' + band + 'px;height:' + band + 'px';
    b.innerHTML = '<img src="' + escapeAttr(absolute((m.v21 || '.') + '/' + m.fnm + picture, doc)) + '" height="' +
        SCROLL_PICTURE + '" style="vertical-align:middle" alt="" />';
    on(b, 'mouseover', function () {
      W.clearInterval(st.scrollTimer);
      st.scrollTimer = W.setInterval(function () { list.scrollTop += direction * (m.scrollStep || 10); }, m.v55);
    });
    on(b, 'mouseout', function () { W.clearInterval(st.scrollTimer); });
    return b;
  };
  el.insertBefore(make('sup.gif', -1), list);
  el.insertBefore(make('sdown.gif', 1), list.nextSibling);
  var h = el.offsetHeight, vh = el.ownerDocument.defaultView.innerHeight;
  if (h > vh) list.style.maxHeight = px(Math.max(list.offsetHeight - (h - vh), 20));
}

function removeScrollButtons(el) {
  var buttons = el.querySelectorAll('.kvscroll');
  for (var i = 0; i < buttons.length; i++) el.removeChild(buttons[i]);
}

// A blank frame under the pop-up covers embedded objects of the page.
function shim(entry, show) {
  var el = entry.el, doc = el.ownerDocument;
  if (!show) { if (el.kvShim) el.kvShim.style.display = 'none'; return; }
  if (!el.kvShim) {
    var f = doc.createElement('iframe');
    f.src = runtimeFolder + 'twsblank.htm';
    f.setAttribute('aria-hidden', 'true');
    f.setAttribute('tabindex', '-1');
    f.title = '';
    f.style.cssText = 'position:absolute;border:0;margin:0;padding:0';
    doc.body.insertBefore(f, el);
    el.kvShim = f;
  }
  el.kvShim.style.display = '';
  sizeShim(el);
}

function sizeShim(el) {
  var f = el.kvShim.style;
  f.left = el.style.left;
  f.top = el.style.top;
  f.width = px(el.offsetWidth);
  f.height = px(el.offsetHeight);
  f.zIndex = (+el.style.zIndex || 1) - 1;
}

// Closes the pop-ups above `level` (0: all of them).
function closeTo(st, level) {
  W.clearInterval(st.scrollTimer);
  while (st.open.length > level) {
    var entry = st.open.pop(), el = entry.el;
    // Out of the layout, so that a closed pop-up never widens the page.
    el.style.visibility = 'hidden';
    el.style.display = 'none';
    el.style.transition = '';
    if (el.kvCurrent) setCurrent(st, el, null);
    if (el.kvShim) shim(entry, false);
    if (entry.anchor.opener) entry.anchor.opener.setAttribute('aria-expanded', 'false');
    if (entry.level == 1 && st.pending) { var restore = st.pending; st.pending = null; restore(); }
  }
}

function scheduleClose(st) {
  if (!st.m.mout) return;
  W.clearTimeout(st.closeTimer);
  st.closeTimer = W.setTimeout(function () { closeTo(st, 0); }, st.m.closeDelay > 0 ? st.m.closeDelay : 1);
}

function cancelClose(st) { W.clearTimeout(st.closeTimer); }

// ---- the top-level bar ---------------------------------------------------

var HANDLER_POPUP = /exM\(\s*\w+\s*,\s*'([^']*)'/;

function popupOf(el) {
  var text = (el.getAttribute('onmouseover') || '') + ' ' + (el.getAttribute('onclick') || '');
  var match = HANDLER_POPUP.exec(text);
  return match && match[1] != 'none' ? match[1] : '';
}

// The top-level items of the bar: their elements, the element that takes the
// focus and the pop-up each opens.
function topItems(st) {
  if (st.top) return st.top;
  var m = st.m, items = [], container = null, i, el;
  for (i = 0; (el = byId(m.name + 'tlm' + i)); i++) {
    var inner = byId(m.name + 'tlm' + i + 'a');
    var focus = inner && inner.tagName == 'A' ? inner : el;
    if (el.tagName == 'IMG' && el.parentNode.tagName == 'A') focus = el.parentNode;
    items.push({cell: el, focus: focus, popup: popupOf(el) || popupOf(focus), index: i});
  }
  if (items.length) {
    container = byId(m.name + 'mainKVMenu2');
    if (!container) for (el = items[0].cell; el && el.tagName != 'TABLE'; el = el.parentNode) container = el.parentNode;
  } else {
    var map = D.querySelector('map[name="' + m.name + 'map"]');
    var areas = map ? map.getElementsByTagName('area') : [];
    for (i = 0; i < areas.length; i++) {
      items.push({cell: areas[i], focus: areas[i], popup: popupOf(areas[i]), index: i, area: true});
    }
  }
  st.top = items;
  items.container = container;
  return items;
}

function topIndexOf(st, node) {
  var items = topItems(st);
  for (var i = 0; i < items.length; i++) {
    if (items[i].focus == node || items[i].cell == node || items[i].focus.contains(node)) return i;
  }
  return -1;
}

// Roles, focus order and keys of the bar.
function setupBar(st) {
  var m = st.m, items = topItems(st), bar = items.container;
  if (!items.length) return;
  if (bar) {
    bar.setAttribute('role', 'menubar');
    bar.setAttribute('aria-orientation', m.menuHorizontal ? 'horizontal' : 'vertical');
    // The layout tables between the bar and its items are no part of the menu
    // (a cell that is an item itself gets its role below).
    var parts = bar.querySelectorAll('table,tbody,thead,tr,td,th');
    for (var p = 0; p < parts.length; p++) parts[p].setAttribute('role', 'none');
    var outer = byId(m.name + 'mainKVMenu1');
    if (outer) setPresentation(outer, bar);
  }
  focusStyle(D);
  st.roving = 0;
  for (var i = 0; i < items.length; i++) {
    var item = items[i], f = item.focus;
    if (!item.area) f.setAttribute('role', 'menuitem');
    f.classList.add('kvmi');
    f.setAttribute('tabindex', i == 0 ? '0' : '-1');
    if (item.popup) {
      f.setAttribute('aria-haspopup', 'true');
      f.setAttribute('aria-expanded', 'false');
    }
    if (item.area && !f.getAttribute('alt')) {
      var href = f.getAttribute('href') || '';
      f.setAttribute('alt', /^javascript:/i.test(href) || !href ? 'Menu ' + (i + 1) : href);
    }
    if (m.v19 && f.tagName == 'A' && !f.getAttribute('target') && m.cntFrame) f.setAttribute('target', m.cntFrame);
    on(f, 'keydown', barKey(st, i));
    on(f, 'focus', barFocus(st, i, true));
    on(f, 'blur', barFocus(st, i, false));
  }
}

function setPresentation(outer, bar) {
  for (var n = bar.parentNode; n && n != outer.parentNode; n = n.parentNode) {
    if (n.setAttribute && n != bar) n.setAttribute('role', 'none');
  }
}

function barFocus(st, i, focused) {
  return function () {
    var item = st.top[i];
    if (focused && st.roving != i) {
      // One item of the bar is in the tab order: the one last focused.
      item.focus.setAttribute('tabindex', '0');
      st.top[st.roving].focus.setAttribute('tabindex', '-1');
      st.roving = i;
    }
    if (item.area) return;
    if (focused) chgBg(st.m, item.cell.id, 3);
    else chgBg(st.m, item.cell.id, 0, isOpen(st, item.popup) ? 0 : 1);
  };
}

function openFromBar(st, i, last) {
  var item = st.top[i];
  if (!item.popup) return false;
  cancelClose(st);
  if (!isOpen(st, item.popup)) {
    closeTo(st, 0);
    openTop(st, item.popup, item.area ? areaAnchor(item.cell) : item.cell, item.focus);
  }
  var entry = st.open[0];
  if (entry) focusItem(entry, last ? -1 : 0);
  return true;
}

function moveInBar(st, i, step) {
  var n = st.top.length, k = (i + step + n) % n;
  var wasOpen = st.open.length > 0;
  closeTo(st, 0);
  st.top[k].focus.focus();
  return wasOpen;
}

function barKey(st, i) {
  return function (e) {
    var m = st.m, horizontal = m.menuHorizontal, key = e.key, handled = true;
    if (key == (horizontal ? 'ArrowRight' : 'ArrowDown')) moveInBar(st, i, 1);
    else if (key == (horizontal ? 'ArrowLeft' : 'ArrowUp')) moveInBar(st, i, -1);
    else if (key == 'Home') moveInBar(st, i, -i);
    else if (key == 'End') moveInBar(st, i, st.top.length - 1 - i);
    else if (key == 'Enter' || key == ' ' || key == (horizontal ? 'ArrowDown' : 'ArrowRight')) {
      handled = openFromBar(st, i, false);
      if (!handled && key == ' ') { st.top[i].focus.click(); handled = true; }
    } else if (key == 'ArrowUp' && horizontal) handled = openFromBar(st, i, true);
    else if (key == 'Escape') closeTo(st, 0);
    else if (key == 'Tab') { closeTo(st, 0); handled = false; }
    else handled = false;
    if (handled) { e.preventDefault(); e.stopPropagation(); }
  };
}

// The i-th focusable item of a pop-up (-1: the last).
function focusItem(entry, index) {
  var cells = entry.el.querySelectorAll('[data-pos]');
  if (!cells.length) return;
  var cell = cells[index < 0 ? cells.length + index : Math.min(index, cells.length - 1)];
  itemOf(cell).focus();
  var list = entry.el.kvList;
  if (cell.offsetTop < list.scrollTop) list.scrollTop = cell.offsetTop;
  else if (cell.offsetTop + cell.offsetHeight > list.scrollTop + list.clientHeight) {
    list.scrollTop = cell.offsetTop + cell.offsetHeight - list.clientHeight;
  }
}

function popupKey(st, popup, e) {
  var level = levelOf(st, popup), entry = st.open[level - 1];
  var cell = cellOf(e.target, popup);
  if (!entry || !cell) return;
  var cells = Array.prototype.slice.call(popup.querySelectorAll('[data-pos]'));
  var at = cells.indexOf(cell), key = e.key, handled = true, m = st.m;
  var topIndex = topIndexOf(st, st.open[0].anchor.opener);
  if (KEY_NEXT[key]) focusItem(entry, (at + KEY_NEXT[key] + cells.length) % cells.length);
  else if (key == 'Home') focusItem(entry, 0);
  else if (key == 'End') focusItem(entry, -1);
  else if (key == 'ArrowRight' && subName(popup, cell)) openSub(st, popup, cell, true);
  else if (key == 'Enter' || key == ' ') {
    if (subName(popup, cell)) openSub(st, popup, cell, true);
    else if (itemOf(cell).tagName == 'A') { if (key == ' ') itemOf(cell).click(); else handled = false; }
  } else if (key == 'Escape' || (key == 'ArrowLeft' && level > 1)) {
    closeTo(st, level - 1);
    var back = entry.anchor.opener || (topIndex >= 0 ? st.top[topIndex].focus : null);
    if (back) back.focus();
  } else if ((key == 'ArrowLeft' || key == 'ArrowRight') && m.menuHorizontal && topIndex >= 0) {
    moveInBar(st, topIndex, key == 'ArrowLeft' ? -1 : 1);
    var next = topIndexOf(st, D.activeElement);
    if (next >= 0 && st.top[next].popup) openFromBar(st, next, false);
  } else if (key == 'ArrowLeft' && topIndex >= 0) {
    closeTo(st, 0);
    st.top[topIndex].focus.focus();
  } else if (key == 'Tab') {
    // The focus leaves the menu from its bar, not from the end of the page.
    closeTo(st, 0);
    if (topIndex >= 0) st.top[topIndex].focus.focus();
    handled = false;
  } else handled = false;
  if (handled) { e.preventDefault(); e.stopPropagation(); }
}

function areaAnchor(area) {
  var c = (area.getAttribute('coords') || '').split(',');
  var map = area.parentNode, img = map && D.querySelector('img[usemap="#' + map.getAttribute('name') + '"]');
  return {el: img || area, coords: [+c[0] || 0, +c[1] || 0, +c[2] || 0, +c[3] || 0]};
}

function openTop(st, name, anchor, opener) {
  var a = anchor.coords ? anchor : {el: anchor};
  a.opener = opener;
  var win = popupWindow(st.m);
  return open(st, name, a, 1, win.document);
}

// ---- keep the bar in sight, URL sync -------------------------------------

function keepVisible(st) {
  var m = st.m, bar = byId('menubar_' + m.name);
  if (!m.bkv || !bar) return;
  var margin = m.bkv < 0 ? 0 : m.bkv;
  // The wrapper floats above the page: a spacer after it keeps the room the
  // bar takes, so that the page's text does not slide under it.
  var spacer = D.createElement('div');
  spacer.style.height = px(bar.offsetHeight);
  bar.parentNode.insertBefore(spacer, bar.nextSibling);
  var home = bar.getBoundingClientRect().top + (W.pageYOffset || 0), frame = 0;
  on(W, 'scroll', function () {
    if (frame) return;
    frame = W.requestAnimationFrame(function () {
      frame = 0;
      var parent = bar.offsetParent, offset = 0;
      if (parent && parent != D.body && W.getComputedStyle(parent).position != 'static') {
        offset = parent.getBoundingClientRect().top + (W.pageYOffset || 0) + parent.clientTop;
      }
      bar.style.top = px(Math.max(home, (W.pageYOffset || 0) + margin) - offset);
      for (var i = 0; i < st.open.length; i++) place(st, st.open[i]);
    });
  });
}

function sameUrl(a, b) { return a && b && a.replace(/#.*$/, '') == b.replace(/#.*$/, ''); }

// Marks the top-level item under which the page shown lies.
function syncWithUrl(st) {
  var m = st.m, items = topItems(st);
  var here = function () {
    if (m.v62 == 2) {
      var f = findFrame(W.top, m.cntFrame, 0);
      try { return f ? f.location.href : ''; } catch (e) { return ''; }
    }
    return W.location.href;
  };
  var probe = D.createElement('a');
  var holds = function (name, url, depth) {
    var list = W[name];
    if (!list || depth > 10) return false;
    for (var i = 0; i + 4 < list.length; i += 5) {
      if (list[i + 1]) { probe.href = link(m, list[i + 1]); if (sameUrl(probe.href, url)) return true; }
      if (list[i + 2] == 1 && holds(name + '_' + (i / 5 + 1), url, depth + 1)) return true;
    }
    return false;
  };
  var mark = function () {
    var url = here();
    for (var i = 0; i < items.length; i++) {
      var item = items[i], current = sameUrl(item.focus.href, url) || (item.popup && holds(item.popup, url, 0));
      if (current) item.focus.setAttribute('aria-current', 'page');
      else item.focus.removeAttribute('aria-current');
      if (!item.area) {
        st.sync = current ? item.cell.id : (st.sync == item.cell.id ? null : st.sync);
        chgBg(m, item.cell.id, current ? 3 : 0, 1);
      }
    }
  };
  mark();
  if (m.v62 == 2) {
    var f = findFrame(W.top, m.cntFrame, 0);
    try { if (f && f.frameElement) on(f.frameElement, 'load', mark); } catch (e) { /* another site */ }
  }
}

// ---- the event functions the generated code calls ------------------------

function topPicture(el, hover) {
  var id = el.id, k = id.substring(id.lastIndexOf('tlm') + 3);
  var pre = byId('pre' + (hover ? 1 : 0) + id);
  if (pre && pre.getAttribute('src')) { el.src = pre.src; return; }
  el.src = el.src.replace(/_i(\d+)h?\.png$/, '_i' + k + (hover ? 'h' : '') + '.png');
}

// With hover pictures for the parts, the parts beside a hovered item change too.
function partPictures(m, el, hover) {
  var id = el.id, k = +id.substring(id.lastIndexOf('tlm') + 3);
  var before = byId('l' + id), after = byId('l' + m.name + 'tlm' + (k + 1));
  var swap = function (part, name) {
    if (!part) return;
    var pre = byId(m.name + name);
    part.src = pre && pre.getAttribute('src') ? pre.src : part.src.replace(/_(bh|b|eh|e|slh|srh|s)\.png$/, name + '.png');
  };
  swap(before, k == 0 ? (hover ? '_bh' : '_b') : (hover ? '_srh' : '_s'));
  var last = !byId(m.name + 'tlm' + (k + 1));
  swap(after, last ? (hover ? '_eh' : '_e') : (hover ? '_slh' : '_s'));
}

// Highlights a top-level item (mode 3) or restores it (mode 0). Without
// `now`, an item whose pop-up is open keeps its highlight until it closes.
function chgBg(m, id, mode, now) {
  var cell = byId(id);
  if (!cell) return;
  var st = state(m);
  var apply = function (lit) {
    if (st.sync == id) lit = true;
    if (cell.tagName == 'IMG') {
      topPicture(cell, lit);
      partPictures(m, cell, lit);
      return;
    }
    var a = byId(id + 'a'), saved = st.orig[id];
    if (!saved) saved = st.orig[id] = {bg: cell.style.backgroundColor, col: a ? a.style.color : ''};
    cell.style.backgroundColor = lit && m.tlmHlBg ? m.tlmHlBg : saved.bg;
    if (a) {
      a.style.color = lit ? m.tlmHlCol : saved.col;
      if (m.boh) a.style.fontWeight = lit ? 'bold' : '';
    }
  };
  if (mode == 3) {
    cancelClose(st);
    if (st.pending && st.pendingId != id) { var restore = st.pending; st.pending = null; restore(); }
    apply(true);
    return;
  }
  var entry = st.open[0];
  if (!now && entry && entry.anchor.el == cell) {
    st.pending = function () { apply(false); };
    st.pendingId = id;
  } else {
    apply(false);
  }
}

// Opens the pop-up `name` at the top-level element `anchorId` ('coords': at
// the image map area l,t,r,b); 'none' closes the menu's pop-ups.
function exM(m, name, anchorId, e, l, t, r, b) {
  var st = state(m);
  cancelClose(st);
  W.clearTimeout(st.openTimer);
  if (name == 'none') { closeTo(st, 0); return; }
  var first = st.open[0];
  if (first && first.name == name) {
    closeTo(st, 1);
    return;
  }
  var anchor, opener;
  if (anchorId == 'coords') {
    var area = e && e.target && e.target.tagName == 'AREA' ? e.target : null;
    anchor = area ? areaAnchor(area) : {el: byId(m.name + 'tl'), coords: [l || 0, t || 0, r || 0, b || 0]};
    if (!area && anchor.el) anchor.el = anchor.el.getElementsByTagName('img')[0] || anchor.el;
    opener = area;
  } else {
    anchor = byId(anchorId);
    var k = topIndexOf(st, anchor);
    opener = k >= 0 ? st.top[k].focus : anchor;
  }
  if (!anchor || (!anchor.coords && !anchor.tagName) || (anchor.coords && !anchor.el)) return;
  var show = function () { closeTo(st, 0); openTop(st, name, anchor, opener); };
  if (m.itemOverDelay > 0 && e && e.type == 'mouseover') st.openTimer = W.setTimeout(show, m.itemOverDelay);
  else show();
}

// The pointer left a top-level item: its pop-ups close after the delay
// unless the pointer comes back.
function coM(m) {
  var st = state(m);
  W.clearTimeout(st.openTimer);
  scheduleClose(st);
}

function f55(id) { play(id); }

// Feedback on pressing a top-level link; the link itself navigates.
function f58(id) {
  var el = byId(id);
  if (el && el.style) {
    el.style.opacity = 0.7;
    W.setTimeout(function () { el.style.opacity = ''; }, 200);
  }
  play('sndMnu2');
}

// The designer's own pages around a menu (its scheme snapshots) run a
// function once the page has loaded and then report through a navigation.
if (typeof W.addLoadHandler != 'function') {
  W.addLoadHandler = function (handler) {
    on(W, 'load', function () {
      var f = typeof handler == 'function' ? handler : W[handler];
      if (typeof f == 'function') f();
    });
  };
}
if (typeof W.navigate != 'function') W.navigate = function (url) { W.location.href = url; };

chgBg.kvRuntime = true;
W.chgBg = chgBg;
W.exM = exM;
W.coM = coM;
W.f55 = f55;
W.f58 = f58;

function setup() {
  W.docLoaded = true;
  prepareSounds();
  for (var k = 1; k <= (W.lastm || 1); k++) {
    var m = W['m' + k];
    if (!m || !m.name) continue;
    var st = state(m);
    if (st.ready) continue;
    st.ready = true;
    if (W.kvBuildDynamicBar) W.kvBuildDynamicBar(m);
    if (m.v56 && m.v57) {
      var links = D.querySelectorAll('a.' + m.name + 'CL0');
      for (var i = 0; i < links.length; i++) {
        var href = links[i].getAttribute('href');
        if (href && href.indexOf(m.v56) == 0) links[i].setAttribute('href', link(m, href));
      }
    }
    st.top = null;
    setupBar(st);
    keepVisible(st);
    if (m.v62) syncWithUrl(st);
    watchOutside(st, D);
  }
}

if (D.readyState == 'loading') on(D, 'DOMContentLoaded', setup); else setup();
})();
