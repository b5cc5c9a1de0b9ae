// Drop-down menu runtime.
//
// A generated page defines, per menu, the object m<N> (m1, m2, ...; the
// global lastm holds the highest N), the item arrays m<N>mn<K>[_<P>...] (five
// values an item: text, link, 1 when it opens a pop-up, target frame,
// attribute text) and the top-level bar, whose elements call chgBg, exM, coM,
// f55 and f58 (the designer's own pages also call addLoadHandler and
// navigate). This script builds a pop-up from its array only when it is
// first opened (a long one in parts: the rows in view first, the rest while
// it shows), places it inside the window without covering its bar or its
// item, and gives the bar and the pop-ups the keyboard, type-ahead and the
// roles of a menu bar, touch taps, and the mirrored layout of right-to-left
// pages.
//
// An item whose link is empty or "#" has no link: a folder opens its pop-up,
// an item "-" is a separator, any other is inert text.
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
//
// Properties whose names start with "_" (on the runtime's own objects and
// the elements it marks) belong to this script alone: the build shortens
// them, so nothing outside may read them.
//
// Lines between "//#ifdef NAME" and "//#endif" are kept only for menus whose
// settings switch the feature NAME on (the generator's feature list); each
// block holds code that runs only for such menus. Everything works with
// every block kept, and in a copy that never passed through the optimiser.
(() => {
'use strict';
var W = window, D = document;
// The runtimes' one name of their own on the page; the others are the
// functions the generated markup calls.
var NS = W.kvRuntime = W.kvRuntime || {};
// Each menu's script sets lastm and then writes this script, which runs
// before any later script of the page: the highest menu number is noted
// here, so that a page that uses the name lastm for its own ends up with its
// own value and still a working menu. However high a number the page
// gives, no more than MAX_MENUS menus are looked for.
var MAX_MENUS = 1000;
var noteMenus = () => {
  var last = W.lastm;
  if (last === Math.floor(last) && last > (NS.menus || 0)) NS.menus = Math.min(last, MAX_MENUS);
};
noteMenus();
if (NS.menu) return;  // several menus write this script
NS.menu = true;

var states = {};
var CASCADE_INDENT = 16;  // a pop-up below its item, for want of room beside it
var FIRST_ROWS = 60;      // rows of a pop-up built before it shows...
var MORE_ROWS = 400;      // ...and per turn afterwards
var TYPE_AHEAD_PAUSE = 700;
// Pop-ups lie above whatever the page stacks (fixed headers, its own
// drop-downs): at the top of the z-index range, deeper ones above their
// parents. The page's own maxZ is left alone.
var TOP_Z = 2147483647;
var MAX_LEVELS = 16;
var MIN_CONTRAST = 3;     // of an arrow against what lies behind it
// Skipping the layout of rows out of sight keeps long pop-ups quick; where
// the engine cannot, every row is laid out.
var SKIPS_LAYOUT = !!W.CSS?.supports?.('content-visibility', 'auto');

var pointer = 'mouse';  // the kind of pointer the visitor used last
var tap = null;         // the menu element a finger went down on

// DOM calls through one place: the minifier can shorten these names.
var tags = (el, name) => el.getElementsByTagName(name);
var queryAll = (el, selector) => el.querySelectorAll(selector);
var rectOf = (el) => el.getBoundingClientRect();
var later = (fn, ms) => W.setTimeout(fn, ms);
var cancel = (timer) => { W.clearTimeout(timer); };
var getAttr = (el, name) => el.getAttribute(name);
var setAttr = (el, name, value) => { el.setAttribute(name, value); };
var byId = (id) => D.getElementById(id);
var on = (el, type, fn, capture) => { el.addEventListener(type, fn, capture); };
var px = (n) => Math.round(n) + 'px';
var toArray = (list) => Array.from(list);
// A text's runs of white space as single blanks, trimmed.
var squash = (text) => (text || '').replace(/\s+/g, ' ').trim();
var hideFromReaders = (el) => { setAttr(el, 'aria-hidden', 'true'); };
var computed = (el) => el.ownerDocument.defaultView.getComputedStyle(el);
var scrollX = (win) => win.pageXOffset || 0;
var scrollY = (win) => win.pageYOffset || 0;
// An element of the runtime's own that assistive technology passes over.
var decoration = (doc, tag, className, css) => {
  var el = doc.createElement(tag);
  el.className = className;
  hideFromReaders(el);
  el.style.cssText = css;
  return el;
};
// `root` and the elements below it that have a style attribute.
var styledIn = (root) => {
  var list = toArray(queryAll(root, '[style]'));
  if (root.hasAttribute('style')) list.unshift(root);
  return list;
};
var consume = (e) => { e.preventDefault(); e.stopPropagation(); };
// The mouse events a browser makes up for a tap are not the visitor's
// pointer; a mouse that moves says it is there again.
var touching = () => pointer != 'mouse';

var state = (m) => {
  var st = states[m.name];
  if (!st) {
    // Timers, the bar's items and the pending restore start out unset.
    st = states[m.name] = {m: m, _open: [], _built: {}, _orig: {}, _rtl: false, _typed: {_text: '', _at: 0}};
  }
  return st;
};

var attr = (m, i, fallback) => {
  var v = m.attr?.[i];
  return v === undefined || v === '' ? fallback : v;
};

var parseAttributes = (text) => {
  var parts = (text || '').split(';'), r = {icon: parts[0]};
  for (var part of parts.slice(1)) {
    if (part == 'h:bold') r.bold = true;
    else if (part == 'i:italic') r.italic = true;
    else if (part[1] == ':' && 'bcswp'.includes(part[0])) r[part[0]] = part.substring(2);
  }
  return r;
};

var escapeAttr = (text) => {
  return String(text).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
};

// An attribute of written markup, its value escaped.
var attrHtml = (name, value) => ' ' + name + '="' + escapeAttr(value) + '"';

var link = (m, url) => {
  if (m.v56 && m.v57 && url.startsWith(m.v56)) return m.v57 + url.substring(m.v56.length);
  return url;
};

// Item `pos` (from 1) of a pop-up's array.
var row = (m, items, pos) => {
  var i = (pos - 1) * 5, url = items[i + 1] || '', sub = items[i + 2] == 1, text = items[i];
  // "#" is the export's link of an item that has none.
  if (url == '#' || (m.v56 && url == m.v56 + '/#')) url = '';
  return {_text: text, _url: url, _sub: sub, _target: items[i + 3], _attrs: items[i + 4],
          _sep: text == '-' && !url && !sub};
};

// The extra colour of row `pos` in a list taken in turn (adbg, adbg2); ''
// for a menu without one.
var cycle = (list, pos) => {
//#ifdef MENU_MULTIPLE_BACKGROUNDS
  if (list?.length > 1) return list[1 + (pos - 1) % (list.length - 1)];
//#endif
  return '';
};

// Asked at every opening: the visitor may change the setting at any time.
function animate(m, level) {
  var reduce = W.matchMedia && W.matchMedia('(prefers-reduced-motion: reduce)').matches;
  return !reduce && !(m.transTLO == 1 && level > 1);
}

// Whether the focus on `el` came from the keyboard (always, where the
// engine cannot tell).
var keyboardFocus = (el) => {
  try { return el.matches(':focus-visible'); } catch (e) { return true; }
};

var isRtl = (el) => computed(el).direction == 'rtl';

// ---- colours ---------------------------------------------------------------

var colourCache = {};
var colourProbe = null;

// A CSS colour as [r, g, b, alpha]; null for what is no colour.
var rgb = (text) => {
  if (!text) return null;
  if (colourCache.hasOwnProperty(text)) return colourCache[text];
  var value = null, functional = /^rgba?\(([^)]*)\)$/, m = functional.exec(text);
  if (!m) {
    var c = colourProbe = colourProbe || D.createElement('canvas').getContext('2d');
    // A text the canvas refuses leaves each probe colour as it was.
    var probe = (was) => { c.fillStyle = was; c.fillStyle = text; return c.fillStyle; };
    if (c) {
      var first = probe('#010203');
      if (first == probe('#040506')) {
        m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(first);
        if (m) value = [1, 2, 3].map((k) => parseInt(m[k], 16)).concat(1);
        else m = functional.exec(first);
      }
    }
  }
  if (!value && m) {
    var p = m[1].split(/[\s,\/]+/);
    value = [+p[0], +p[1], +p[2], p[3] === undefined ? 1 : +p[3]];
  }
  colourCache[text] = value;
  return value;
};

var luminance = (c) => {
  var f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * f(c[0]) + 0.7152 * f(c[1]) + 0.0722 * f(c[2]);
};

var contrast = (a, b) => {
  var x = luminance(a), y = luminance(b);
  return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
};

// The colour of an arrow drawn in `text` on `back`: the text's own colour
// while it stands out enough, else black or white, whichever stands out more.
var arrowColour = (text, back) => {
  var t = rgb(text), b = rgb(back);
  if (!t || !b || b[3] < 0.5 || contrast(t, b) >= MIN_CONTRAST) return '';
  return contrast([0, 0, 0], b) >= contrast([255, 255, 255], b) ? '#000' : '#fff';
};

// The colour that shows behind an element: the first opaque background at
// or above it; '' when a picture lies behind it.
var backgroundBehind = (el) => {
  for (var n = el; n?.nodeType == 1; n = n.parentNode) {
    var s = computed(n);
    if (s.backgroundImage && s.backgroundImage != 'none') return '';
    var c = rgb(s.backgroundColor);
    if (c && c[3] >= 0.5) return s.backgroundColor;
  }
  return 'rgb(255, 255, 255)';
};

// ---- arrows ------------------------------------------------------------------

// Arrows are drawn in the colour of their item's text, so that they change
// with it; they point where their pop-up opens.
var arrowHtml = (size, style, dir) => {
  return '<svg xmlns="http://www.w3.org/2000/svg" class="kvarrow"' + (dir ? ' data-dir="' + dir + '"' : '') +
      ' width="' + size + '" height="' + size + '" viewBox="0 0 16 16" aria-hidden="true" focusable="false"' +
      ' style="max-width:1em;max-height:1em;' + style + '"><path d="M5 2L12 8L5 14z" fill="currentColor"/></svg>';
};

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
//#ifdef MENU_SEPARATE_FRAME
  var f = findFrame(W.top, m.v24 || m.cntFrame, 0);
  try { if (f?.document?.body) return f; } catch (e) { /* another site */ }
//#endif
  return W;
}

// A URL as the menu's own page resolves it, for pop-ups in another frame.
function absolute(url, doc) {
  if (doc == D || !url) return url;
//#ifdef MENU_SEPARATE_FRAME
  var a = D.createElement('a');
  a.href = url;
  url = a.href;
//#endif
  return url;
}

// ---- sounds --------------------------------------------------------------

//#ifdef PLAY_SOUNDS
var sounds = {};

// The page's sound elements become audio elements, which every browser plays.
function prepareSounds() {
  for (var k = 1; k <= 3; k++) {
    var id = 'sndMnu' + k, el = byId(id);
    if (!el || sounds[id]) continue;
    var audio = D.createElement('audio');
    audio.src = getAttr(el, 'src');
    audio.preload = 'auto';
    hideFromReaders(audio);
    el.parentNode.replaceChild(audio, el);
    audio.id = id;
    sounds[id] = audio;
  }
}
//#endif

// Called whatever the menu's settings: without sounds it does nothing.
function play(id) {
//#ifdef PLAY_SOUNDS
  var audio = sounds[id];
  if (!audio) return;
  try {
    audio.currentTime = 0;
    var p = audio.play();
    p?.catch?.(() => { /* not allowed before the visitor interacted */ });
  } catch (e) { /* no audio */ }
//#endif
}

// ---- pop-up building -----------------------------------------------------

// Adds a style sheet of `text` to `doc`: a constructed one where the engine
// has them, as a page's strict content security policy refuses written
// <style> elements but not the CSSOM; after the page's own sheets, so that
// the menu's rules win over a framework's of the same weight.
function addSheet(doc, text) {
  try {
    var sheet = new doc.defaultView.CSSStyleSheet();
    sheet.replaceSync(text);
    doc.adoptedStyleSheets = [...doc.adoptedStyleSheets, sheet];
  } catch (e) {
    // No constructed sheets.
    var style = doc.createElement('style');
    style.textContent = text;
    (doc.head || doc.documentElement).appendChild(style);
  }
}

function pageStyle(doc) {
  if (doc._styled) return;
  doc._styled = true;
  // The focus ring, for the keyboard's focus, lies around the item in its
  // text colour (a pop-up row draws its item's); on pictures, a black and
  // white ring shows on any colour. Engines that cannot tell the keyboard's
  // focus keep their own ring.
  var text = '.kvmi:focus:not(:focus-visible),.kvpop .kvmi:focus,area.kvmi:focus{outline:none}' +
      '.kvbar .kvmi:focus-visible{outline:2px solid currentColor;outline-offset:2px}' +
      '.kvbar td.kvmi:focus-visible{outline-offset:-2px}' +
      '.kvbar .kvmi.kvpic{display:inline-block;vertical-align:top}' +
      '.kvbar .kvmi.kvpic:focus-visible,.kvringbox{outline:2px solid #fff;outline-offset:-2px;box-shadow:inset 0 0 0 4px #000}' +
      '.kvpop [data-pos].kvfocus{outline:2px solid currentColor;outline-offset:-2px}' +
      '.kvpop a,.kvpop span.kvmi{display:block}' +
      '.kvarrow{flex:none}' +
      '.kvpop[data-side=left] .kvarrow:not([data-dir]),.kvarrow[data-dir=left]{transform:scaleX(-1)}' +
      '.kvarrow[data-dir=down]{transform:rotate(90deg)}.kvarrow[data-dir=up]{transform:rotate(-90deg)}' +
      HOST_RESET + '@media print{.kvpop{display:none!important}}';
  addSheet(doc, text);
}

// A host page's style sheets (a CSS framework's resets) must not change the
// menu: what its elements rely on is set back to the engine's own defaults,
// scoped to the menu. Rules about cells weigh no more than an element rule,
// so that the menu's own classes and style attributes still win.
var HOST_RESET =
    ':where(.kvroot,.kvpop){line-height:normal}' +
    ':where(.kvroot,.kvpop),:where(.kvroot,.kvpop) *{box-sizing:content-box}' +
    '.kvroot table,table.kvroot{border-collapse:separate;max-width:none;table-layout:auto}.kvroot table{margin:0}' +
    '.kvroot table:not([width]),table.kvroot:not([width]){width:auto}' +
    ':where(.kvroot tr,.kvroot tbody){background:none;border:0}' +
    ':where(.kvroot) td{border:0;vertical-align:inherit;text-align:inherit;background-color:transparent;' +
        'color:inherit;font-weight:inherit;line-height:inherit}' +
    ':where(.kvroot) svg,.kvpop svg{display:inline;vertical-align:baseline}' +
    ':where(.kvroot,.kvpop) img{display:inline;max-width:none;vertical-align:baseline}' +
    ':where(.kvpop) div{margin:0;padding:0}';

// The cell spacing and padding that the bar's tables' attributes give,
// which a framework's table rules would replace.
function tableReset(root) {
  var doc = root.ownerDocument, done = doc._tables || (doc._tables = {}), rules = '';
  var tables = toArray(queryAll(root, 'table'));
  if (root.tagName == 'TABLE') tables.push(root);
  tables.push(null);  // a table without the attributes
  for (var t of tables) {
    // Per attribute, its selector and its value (none where it is absent);
    // false for a value that is no number.
    var [s, p] = ['cellspacing', 'cellpadding'].map((name) => {
      var value = t && getAttr(t, name);
      return value == null ? [':not([' + name + '])'] : /^\d{1,3}$/.test(value) && ['[' + name + '="' + value + '"]', +value];
    });
    var table = s && p && 'table' + s[0] + p[0];
    if (!table || done[table]) continue;
    done[table] = true;
    rules += '.kvroot ' + table + ',' + table + '.kvroot{border-spacing:' + (s[1] ?? 2) + 'px}' +
        ':where(.kvroot ' + table + '>tbody>tr,' + table + '.kvroot>tbody>tr)>td{padding:' + (p[1] ?? 1) + 'px}';
  }
  if (rules) addSheet(doc, rules);
}

//#ifdef MENU_BITMAP_POPUPS
function backgroundPicture(m, k) {
  return preloaded(m.name + 'menubg' + k, (m.v21 || '.') + '/' + m.fnm + 'bg' + k + (m.v25 ? '.gif' : '.png'));
}
//#endif

// The look shared by the rows of one pop-up.
var popupLook = (st, name, doc) => {
  var m = st.m, prop = parseAttributes(D[name + 'prop']), rtl = st._rtl;
  var align = m.v22 == 1 ? 'center' : (m.v22 == 2 ? 'end' : 'start');
  var start = m.ppLeftPad || 0, end = m.v01 || 0, v = (m.vertSpace || 1) + 'px ';
  return {
    _prop: prop, _doc: doc, _name: name,
    _back: prop.p || (m.v11 ? '' : attr(m, 4, 'white')),
    _cell: 'padding:' + v + (rtl ? start : end) + 'px ' + v + (rtl ? end : start) + 'px;text-align:' + align + ';',
    _arrowFloat: rtl ? 'float:left;margin:0.1em 6px 0 0;' : 'float:right;margin:0.1em 0 0 6px;'
  };
};

// Row `pos` of the pop-up whose build state is `kv`, as markup.
var rowHtml = (m, kv, pos) => {
  var r = row(m, kv._items, pos), look = kv._look;
  if (r._sep) {
    var h = m.sepH > 0 ? +m.sepH : 9;
    return '<div role="separator" style="height:' + h + 'px;padding:0 ' + (m.v01 || 0) + 'px 0 ' +
        (m.ppLeftPad || 0) + 'px;overflow:hidden"><div style="height:1px;margin-top:' + Math.floor((h - 1) / 2) +
        'px;background:' + escapeAttr(attr(m, 3, 'black')) + ';opacity:0.35"></div></div>';
  }
  var a = parseAttributes(r._attrs), url = r._url, sub = r._sub, doc = look._doc;
  var bg = a.b || cycle(m.adbg, pos), colour = a.c || attr(m, 3, 'black');
  var cell = look._cell + 'cursor:' + (sub || url || m.bHlNL ? 'pointer;' : 'default;') +
      (bg ? 'background-color:' + bg + ';' : '') +
      (m.sep && pos < kv._count ? 'border-bottom:1px solid ' + (m.borderCol || 'black') + ';' : '') + 'color:' + colour + ';';
  var underline = 'none';
//#ifdef MENU_POPUP_UNDERLINE_ITEMS
  if (m.popu) underline = 'underline';
//#endif
  var style = 'color:' + colour + ';text-decoration:' + underline + ';' +
      (a.bold || attr(m, 1) === true ? 'font-weight:bold;' : '') +
      (a.italic || attr(m, 2) === true ? 'font-style:italic;' : '') +
      (m.bVarWidth ? 'white-space:nowrap;' : '');
  var icon = a.icon ? '<img' + attrHtml('src', absolute(a.icon.replace('(imgdir)', m.v21 || '.'), doc)) +
      ' style="border-style:none;vertical-align:middle" alt="" /> ' : '';
//#ifdef SHOW_ICONS
  if (m.v54 > 0) icon = '<span style="display:inline-block;width:' + m.v54 + 'px">' + icon + '</span>';
//#endif
  var target = r._target || (m.v19 ? m.cntFrame : ''), tag = url ? 'a' : 'span';
  // Each caption keeps its own direction: an English caption on a
  // right-to-left page keeps its closing quote at its end.
  return '<div role="none" data-pos="' + pos + '"' + attrHtml('data-bg', bg) + attrHtml('data-cl', colour) +
      attrHtml('style', cell) + '><' + tag +
      (url ? attrHtml('href', absolute(link(m, url), doc)) + (target ? attrHtml('target', target) : '') : '') +
      ' class="kvmi" role="menuitem" tabindex="-1"' + attrHtml('style', style) + (a.s ? attrHtml('title', a.s) : '') +
      (sub ? ' aria-haspopup="true" aria-expanded="false" aria-controls="kvpop_' + look._name + '_' + pos + '"'
           : url ? '' : ' aria-disabled="true"') + '>' +
      (sub && m.showA ? arrowHtml(m.iconSize || 8, look._arrowFloat + 'color:' +
                                  (arrowColour(colour, bg || look._back) || 'inherit')) : '') +
      icon + '<bdi>' + r._text + '</bdi></' + tag + '></div>';
};

// Builds the rows of pop-up `el` up to position `upto`, in parts, each of
// which the engine lays out only while it is in sight.
var buildRows = (st, el, upto) => {
  var kv = el._kv, built = kv._built, count = kv._count;
  upto = Math.min(upto, count);
  while (built < upto) {
    var from = built + 1, to = Math.min(count, built ? from + MORE_ROWS - 1 : Math.max(upto, FIRST_ROWS));
    var html = '', part = el.ownerDocument.createElement('div'), s = part.style;
    for (var pos = from; pos <= to; pos++) html += rowHtml(st.m, kv, pos);
    setAttr(part, 'role', 'none');
    part.className = 'kvpart';
    if (built && SKIPS_LAYOUT) {
      var first = kv._rows[0].parentNode;
      if (!kv._rowHeight) kv._rowHeight = first.offsetHeight / Math.max(first.childNodes.length, 1);
      if (!kv._width) kv._width = first.offsetWidth;
      s.contentVisibility = 'auto';
      s.containIntrinsicSize = 'auto ' + px(kv._width) + ' auto ' + px((kv._rowHeight || 16) * (to - from + 1));
    }
    // Visible whatever the pop-up is: see closeTo.
    s.visibility = 'visible';
    part.innerHTML = styled(html);
    restyle(part);
    el._list.appendChild(part);
    for (var c = part.firstChild; c; c = c.nextSibling) kv._rows.push(c);
    kv._built = built = to;
  }
};

// The rest of a long pop-up is built while it shows, a part a frame, each
// after the frame has been drawn; the first waits for the frame that shows
// the pop-up.
var buildRest = (st, el) => {
  var kv = el._kv, win = el.ownerDocument.defaultView;
  if (kv._timer || kv._built >= kv._count) return;
  kv._timer = 1;
  var frames = kv._resting ? 1 : 2;
  kv._resting = true;
  var after = () => { win.requestAnimationFrame(() => { win.setTimeout(step, 0); }); };
  var step = () => {
    if (--frames > 0) { after(); return; }
    kv._timer = 0;
    if (kv._built >= kv._count) return;
    var width = el.offsetWidth;
    buildRows(st, el, kv._built + MORE_ROWS);
    if (kv._built < kv._count) { buildRest(st, el); return; }
    // Rows as wide as their texts may have widened it.
    var entry = entryOf(st, el);
    if (entry && el.offsetWidth != width) place(st, entry);
  };
  after();
};

// The row at `pos`, built first when it is not yet.
var rowAt = (st, el, pos) => {
  buildRows(st, el, pos);
  return el._kv._rows[pos - 1];
};

var buildPopup = (st, name, doc) => {
  var el = st._built[name];
  if (el?.ownerDocument == doc && doc.body.contains(el)) return el;
  var items = W[name];
  if (!items || items.length < 5) return null;
  var m = st.m, look = popupLook(st, name, doc), width = look._prop.w || m.v02 || m.v23;
  pageStyle(doc);
  el = doc.createElement('div');
  el.id = 'kvpop_' + name;
  el.className = m.name + 'pop kvpop';
  setAttr(el, 'role', 'menu');
  if (st._rtl) setAttr(el, 'dir', 'rtl');
  var s = el.style;
  s.cssText = 'position:absolute;visibility:hidden;left:0;top:0;margin:0';
  s.backgroundColor = look._back || 'transparent';
  s.border = (m.bord || 0) + 'px solid ' + (m.borderCol || 'black');
  if (m.bIncBorder) s.boxSizing = 'border-box';
  s.fontFamily = attr(m, 6, 'Arial');
  s.fontSize = attr(m, 0, 'x-small');
  if (!m.bVarWidth && width > 0) s.width = width + 'px';
//#ifdef MENU_TRANSPARENCY_EFFECT
  if (m.v60 > 0) s.opacity = m.v60 / 100;
//#endif
//#ifdef MENU_FILTERS
  // A shadow down and to the right, or a glow all round.
  if (m.shs > 0 || m.shs < 0) {
    s.boxShadow = (m.shs > 0 ? m.shs + 'px ' + m.shs + 'px ' : '0 0 ') + Math.abs(m.shs) + 'px ' + (m.shc || 'gray');
  }
//#endif
  var background = '';
//#ifdef MENU_BITMAP_POPUPS
  if (m.v11) background = ';background:url(&quot;' + escapeAttr(absolute(backgroundPicture(m, 5), doc)) + '&quot;) repeat-y';
//#endif
  var list = '<div class="kvlist" role="none" style="overflow-y:auto;overflow-x:hidden' + background + '"></div>';
//#ifdef MENU_BITMAP_POPUPS
  if (m.v11) {
    var edge = (k, height) => {
      var url = escapeAttr(absolute(backgroundPicture(m, k), doc));
      return height > 0 ? '<div role="none" style="height:' + height + 'px;background:url(&quot;' + url +
          '&quot;) no-repeat"></div>' : '<img src="' + url + '" alt="" style="display:block" />';
    };
    list = edge(4, m.v10) + list + edge(6, 0);
  }
//#endif
  el.innerHTML = styled(list);
  restyle(el);
  el._list = el.querySelector('.kvlist');
  el._name = name;
  el._owner = st;
  el._kv = {_items: items, _count: items.length / 5 | 0, _rows: [], _built: 0, _look: look};
  on(el, 'mouseover', (e) => {
    if (touching()) return;
    cancelClose(st);
    itemOver(st, el, e.target);
  });
  on(el, 'mouseout', (e) => {
    if (!touching() && !el.contains(e.relatedTarget)) { itemLeave(st, el); scheduleClose(st); }
  });
  on(el, 'keydown', (e) => { popupKey(st, el, e); });
  // Events on a row.
  var onRow = (type, fn) => {
    on(el, type, (e) => { var c = cellOf(e.target, el); if (c) fn(c, e); });
  };
  onRow('focusin', (c, e) => {
    setCurrent(st, el, c);
    if (keyboardFocus(e.target)) c.classList.add('kvfocus');
  });
  onRow('focusout', (c) => { c.classList.remove('kvfocus'); });
  onRow('click', (c, e) => {
    // A folder with a link of its own follows it; one without opens.
    if (itemOf(c).tagName == 'A') closeLater(st, 0);
    else if (subName(el, c)) { e.preventDefault(); openSub(st, el, c, true); }
  });
  watchPointer(doc);
  doc.body.appendChild(el);
  buildRows(st, el, FIRST_ROWS);
  st._built[name] = el;
  return el;
};

var cellOf = (node, popup) => {
  for (var n = node; n && n != popup; n = n.parentNode) {
    if (getAttr(n, 'data-pos')) return n;
  }
  return null;
};

var itemOf = (cell) => cell.lastChild;

var posOf = (cell) => +getAttr(cell, 'data-pos');

var subName = (popup, cell) => {
  var items = popup._kv._items, pos = posOf(cell);
  return items[(pos - 1) * 5 + 2] == 1 ? popup._name + '_' + pos : '';
};

var highlight = (st, popup, cell, lit) => {
  var m = st.m, pos = posOf(cell), item = itemOf(cell), r = row(m, popup._kv._items, pos);
  if (lit && !r._sub && !r._url && !m.bHlNL) return;
  var back = (lit && (cycle(m.adbg2, pos) || attr(m, 7, ''))) || getAttr(cell, 'data-bg');
  var colour = lit ? attr(m, 5, 'blue') : getAttr(cell, 'data-cl');
  cell.style.backgroundColor = back || '';
  item.style.color = cell.style.color = colour;
//#ifdef MENU_BOLD_ON_HOVER
  if (m.boh) item.style.fontWeight = lit ? 'bold' : '';
//#endif
  // A folder's arrow leads its item (see rowHtml).
  if (r._sub && m.showA) item.firstChild.style.color = arrowColour(colour, back || popup._kv._look._back) || 'inherit';
};

var setCurrent = (st, popup, cell) => {
  if (popup._current == cell) return;
  if (popup._current) highlight(st, popup, popup._current, false);
  popup._current = cell;
  if (cell) highlight(st, popup, cell, true);
};

var itemOver = (st, popup, target) => {
  var cell = cellOf(target, popup);
  if (!cell || cell == popup._current) return;
  setCurrent(st, popup, cell);
  cancel(st._openTimer);
  if (!subName(popup, cell)) { closeTo(st, levelOf(st, popup)); return; }
  var open = () => { openSub(st, popup, cell, false); };
  if (st.m.itemOverDelay > 0) st._openTimer = later(open, st.m.itemOverDelay); else open();
};

// The pointer left a pop-up: its item keeps its highlight while its own
// pop-up is open.
var itemLeave = (st, popup) => {
  var cell = popup._current;
  if (cell && !isOpen(st, subName(popup, cell))) setCurrent(st, popup, null);
};

var levelOf = (st, popup) => {
  return st._open.findIndex((entry) => entry.el == popup) + 1;
};

var entryOf = (st, popup) => {
  var level = levelOf(st, popup);
  return level ? st._open[level - 1] : null;
};

var isOpen = (st, name) => {
  return !!name && st._open.some((entry) => entry.name == name);
};

var openSub = (st, popup, cell, focusFirst) => {
  var name = subName(popup, cell), level = levelOf(st, popup);
  if (!name || !level) return;
  cancel(st._openTimer);
  if (!isOpen(st, name)) {
    closeTo(st, level);
    open(st, name, {_cell: cell, _popup: popup, _opener: itemOf(cell)}, level + 1, popup.ownerDocument);
  }
  if (focusFirst && st._open[level]) focusEnd(st, st._open[level], false);
};

// ---- keyboard in the pop-ups ---------------------------------------------

// The first row at or after `pos` going by `step` that takes the focus
// (separators do not), wrapping around; 0 when there is none.
var firstRow = (el, pos, step) => {
  var kv = el._kv, n = kv._count;
  for (var k = 0; k < n; k++) {
    var p = ((pos - 1 + step * k) % n + n) % n + 1;
    if (!row(el._owner.m, kv._items, p)._sep) return p;
  }
  return 0;
};

// Moves the focus to the first row of an open pop-up, or to its last.
var focusEnd = (st, entry, last) => {
  var el = entry.el;
  focusRow(st, entry, firstRow(el, last ? el._kv._count : 1, last ? -1 : 1));
};

// Moves the focus to row `pos` and scrolls it into sight inside its pop-up.
var focusRow = (st, entry, pos) => {
  if (!pos) return;
  var el = entry.el, cell = rowAt(st, el, pos), list = el._list;
  if (!cell) return;
  // Twice: a part that comes into sight is laid out only then.
  for (var k = 0; k < 2; k++) {
    var lr = rectOf(list), cr = rectOf(cell);
    if (cr.top < lr.top) list.scrollTop -= lr.top - cr.top;
    else if (cr.bottom > lr.bottom) list.scrollTop += Math.min(cr.bottom - lr.bottom, cr.top - lr.top);
  }
  itemOf(cell).focus();
};

// The plain texts of a pop-up's items, lower case, for type-ahead; made once.
var textsOf = (el) => {
  var kv = el._kv;
  if (kv._texts) return kv._texts;
  var scratch = D.implementation.createHTMLDocument('').body, m = el._owner.m;
  kv._texts = [];
  for (var pos = 1; pos <= kv._count; pos++) {
    var r = row(m, kv._items, pos);
    // An inert document: the items' pictures are not loaded.
    scratch.innerHTML = r._sep ? '' : r._text;
    kv._texts.push(r._sep ? null : squash(scratch.textContent).toLowerCase());
  }
  return kv._texts;
};

// Type-ahead: the index in `texts` (null entries are skipped) of the next
// item after `current` that starts with the letters typed so far.
var typeAhead = (st, texts, current, key) => {
  var typed = st._typed, t = Date.now(), letter = key.toLowerCase();
  if (t - typed._at > TYPE_AHEAD_PAUSE) typed._text = '';
  typed._at = t;
  var text = typed._text += letter, same = /^(.)\1*$/.test(text);
  // Repeating one letter steps through the items that start with it.
  var found = find(texts, same ? letter : text, same ? current + 1 : current);
  // Letters that start no item: the last one starts a new search.
  return found < 0 && text.length > 1 ? find(texts, typed._text = letter, current + 1) : found;
};

var find = (texts, start, from) => {
  for (var k = 0; k < texts.length; k++) {
    var i = (from + k) % texts.length;
    if (texts[i]?.startsWith(start)) return i;
  }
  return -1;
};

// The arrow keys that go forward and back along a line of text.
var sideKeys = (st) => st._rtl ? ['ArrowLeft', 'ArrowRight'] : ['ArrowRight', 'ArrowLeft'];

var typed = (e) => {
  return e.key?.length == 1 && e.key != ' ' && !e.ctrlKey && !e.metaKey && !e.altKey;
};

var popupKey = (st, popup, e) => {
  var level = levelOf(st, popup), entry = st._open[level - 1], cell = cellOf(e.target, popup);
  if (!entry || !cell) return;
  var at = posOf(cell), key = e.key, handled = true, horizontal = st.m.menuHorizontal, [forward, back] = sideKeys(st);
  var topIndex = topIndexOf(st, st._open[0]._anchor._opener), item = itemOf(cell), press = key == 'Enter' || key == ' ';
  // Where the keys that move in the pop-up go: a row and the way to go on.
  var to = {ArrowDown: [at + 1, 1], ArrowUp: [at - 1, -1], Home: [1, 1], End: [popup._kv._count, -1]}[key];
  if (to) focusRow(st, entry, firstRow(popup, to[0], to[1]));
  else if ((press || key == forward) && subName(popup, cell)) openSub(st, popup, cell, true);
  else if (press) { if (item.tagName == 'A') { if (key == ' ') item.click(); else handled = false; } }
  else if (key == 'Escape' || (key == back && (level > 1 || (!horizontal && topIndex >= 0)))) {
    // Back to the item it opened from; from a horizontal bar's pop-up, the
    // side keys go on along the bar instead.
    closeTo(st, level - 1);
    if (level == 1 && topIndex >= 0) focusTop(st, topIndex);
    else entry._anchor._opener?.focus();
  } else if ((key == back || key == forward) && horizontal && topIndex >= 0) {
    moveInBar(st, topIndex, key == back ? -1 : 1);
    var next = topIndexOf(st, D.activeElement);
    if (next >= 0) openFromBar(st, next, false);
  } else if (key == 'Tab') {
    // The focus leaves the menu from its bar, not from the end of the page.
    closeTo(st, 0);
    if (topIndex >= 0) focusTop(st, topIndex);
    handled = false;
  } else if (typed(e)) {
    var found = typeAhead(st, textsOf(popup), at - 1, key);
    if (found >= 0) focusRow(st, entry, found + 1);
  } else handled = false;
  if (handled) consume(e);
};

// ---- showing, placing, closing -------------------------------------------

var open = (st, name, anchor, level, doc) => {
  var el = buildPopup(st, name, doc);
  if (!el) return;
  // Where it lies (_up, _left, _below) is for place() to say.
  var m = st.m, entry = {name: name, el: el, _anchor: anchor, _level: level}, s = el.style;
  closeTo(st, level - 1);
  s.display = s.transform = '';
  el.removeAttribute('aria-hidden');
  s.zIndex = TOP_Z - MAX_LEVELS + Math.min(level, MAX_LEVELS);
  el._list.scrollTop = 0;
  st._open.push(entry);
  place(st, entry);
  reveal(m, entry);
  if (anchor._opener) {
    setAttr(anchor._opener, 'aria-expanded', 'true');
    var label = nameOf(anchor._opener);
    if (label) setAttr(el, 'aria-label', label);
  }
//#ifdef FIX_IE_SELECT_BUG
  if (m.fixSB) shim(entry, true);
//#endif
  play('sndMnu3');
  buildRest(st, el);
};

// The box of an anchor: a pop-up row's height across its pop-up, a bar's
// item, or an image map's area.
var anchorRect = (a) => {
  if (a._cell) {
    var cell = rectOf(a._cell), p = rectOf(a._popup);
    return {left: p.left, right: p.right, top: cell.top, bottom: cell.bottom};
  }
  var r = rectOf(a.el), c = a.coords;
  return c ? {left: r.left + c[0], top: r.top + c[1], right: r.left + c[2], bottom: r.top + c[3]} : r;
};

// The box of the menu's bar in the window of `doc`; null when the bar lies
// in another frame.
var barRect = (st, doc) => {
  var bar = st._tops?._box;
  if (!bar || bar.ownerDocument != doc) return null;
  var r = rectOf(bar);
  return r.width > 0 && r.height > 0 ? r : null;
};

// Where a pop-up of height `h` goes between `lo` and `hi` (the window's
// height) when the boxes in `keepOut` must stay in sight: the free bands
// between them, and in the band chosen the top and the height it gets. `want`
// is the top it should have, or, with `up`, the bottom it should end at.
var verticalPlace = (h, lo, hi, keepOut, want, up) => {
  var bands = [[lo, hi]];
  for (var r of keepOut) {
    var next = [];
    for (var band of bands) {
      if (r.bottom <= band[0] || r.top >= band[1]) { next.push(band); continue; }
      if (r.top > band[0]) next.push([band[0], r.top]);
      if (r.bottom < band[1]) next.push([r.bottom, band[1]]);
    }
    bands = next;
  }
  var best = null;
  for (var [a, z] of bands) {
    var height = Math.min(h, z - a);
    if (height < 20 && height < h) continue;
    var top = up ? want - height : want;
    top = Math.max(a, Math.min(top, z - height));
    // A pop-up that shows whole beats one that scrolls; then the nearest.
    var score = (h - height) * 4 + Math.abs((up ? top + height : top) - want);
    if (!best || score < best._score) best = {_top: top, _height: height, _score: score};
  }
  return best || {_top: lo, _height: Math.max(0, Math.min(h, hi - lo))};
};

// Where a pop-up of height `h` goes below or above box `r`, `gap` away from
// it: upwards when asked (`rev`), or where only the room above holds it. The
// fit has _below set, and _up when it lies above.
var belowOrAbove = (h, r, vh, keepOut, gap, rev) => {
  var down = verticalPlace(h, r.bottom, vh, keepOut, r.bottom + gap, false);
  var up = verticalPlace(h, 0, r.top, keepOut, r.top - gap, true);
  up._up = down._height < h && (up._height >= h || up._height > down._height);
//#ifdef MENU_ENABLE_REVERSED_POPUPS
  if (rev) up._up = up._height >= h || (down._height < h && up._height > down._height);
//#endif
  var fit = up._up ? up : down;
  fit._below = true;
  return fit;
};

// Places a pop-up beside its item inside the window, or below or above it
// when there is no room beside it: never over its bar or its item; where the
// window is too short, the pop-up scrolls inside the height that is left.
var place = (st, entry) => {
  var m = st.m, el = entry.el, doc = el.ownerDocument, win = doc.defaultView;
  var list = el._list, root = doc.documentElement, kv = el._kv;
  var vw = root.clientWidth || win.innerWidth, vh = win.innerHeight || root.clientHeight;
//#ifdef MENU_SCROLL
  removeScrollButtons(el);
//#endif
  // The height it needs is measured without undoing the height it has, so
  // that a long pop-up shown again is not laid out again.
  var frame = el.offsetHeight - list.offsetHeight;
  // The rows in sight first: enough to fill the window.
  while (kv._built < kv._count && frame + list.scrollHeight < vh) buildRows(st, el, kv._built + FIRST_ROWS);
  var w = el.offsetWidth, h = frame + list.scrollHeight;
  var r = anchorRect(entry._anchor), bar = barRect(st, doc), left;
  var first = entry._level == 1, xo = first ? m.xOff || 0 : m.xSOff || 0, yo = first ? m.yOff || 0 : m.ySOff || 0;
  var rtl = st._rtl, keepOut = [], fit;
  var inside = (x) => { return Math.max(0, Math.min(x, vw - w)); };
  var overBar = (x) => { return bar && x < bar.right && x + w > bar.left; };
  // Only a menu whose pop-ups are drawn in another frame (popupWindow) has
  // top-level pop-ups in another document.
  if (first && doc != D) {
//#ifdef MENU_SEPARATE_FRAME
    // In the content frame, at the edge that meets the menu frame.
    var pos = m.menuPos;
    left = pos == 0 ? xo : (pos == 1 ? vw - w - xo : r.left + xo);
    fit = verticalPlace(h, 0, vh, [], pos == 2 ? yo : (pos == 3 ? vh - h - yo : r.top + yo), false);
//#endif
  } else if (first && m.menuHorizontal) {
    left = inside(rtl ? r.right - w - xo : r.left + xo);
    // Its folders open towards the side the text runs to.
    entry._left = rtl;
    if (bar) keepOut.push(bar);
    keepOut.push(r);
    fit = belowOrAbove(h, r, vh, keepOut, yo, m.rev);
  } else {
    var parent = first ? null : st._open[entry._level - 2];
    var toLeft = parent ? parent._left : !!m.rev != rtl;
    var right = r.right + xo, leftSide = r.left - w - xo;
    var roomRight = right + w <= vw, roomLeft = leftSide >= 0;
    // The other side when only it has room.
    if (toLeft ? !roomLeft && roomRight : !roomRight && roomLeft) toLeft = !toLeft;
    entry._left = toLeft;
    if (!roomRight && !roomLeft) {
      // No room beside the item (a narrow window or menu frame): below it,
      // a little indented, so that the item stays in sight.
      var indent = first ? 0 : CASCADE_INDENT;
      left = inside(toLeft ? r.right - w - indent : r.left + indent);
      keepOut.push(r);
      if (overBar(left)) keepOut.push(bar);
      fit = belowOrAbove(h, r, vh, keepOut, 0, false);
      // Away from its item when the bar lies between them.
      entry._away = fit._up ? fit._top + fit._height < r.top - 1 : fit._top > r.bottom + 1;
    } else {
      left = toLeft ? leftSide : right;
      // Beside its item a pop-up may touch the bar's border; a deeper one
      // beside its parent stays off the bar.
      if (!first && overBar(left)) keepOut.push(bar);
      fit = verticalPlace(h, 0, vh, keepOut, r.top + yo, false);
    }
  }
  var up = entry._up = fit._up;
  entry._below = fit._below;
  if (fit._height < h) {
    // Taller than the room it gets: its list scrolls.
    list.style.maxHeight = px(Math.max(fit._height - frame, 20));
//#ifdef MENU_SCROLL
    if (m.v55 > 0) addScrollButtons(st, el, fit._height);
//#endif
    if (up) fit._top += fit._height - el.offsetHeight;
  } else {
    list.style.maxHeight = '';
  }
  left = Math.max(0, Math.min(left, vw - el.offsetWidth));
  el.style.left = px(left + scrollX(win));
  el.style.top = px(fit._top + scrollY(win));
  setAttr(el, 'data-side', entry._left ? 'left' : 'right');
  pointOpener(st, entry);
//#ifdef FIX_IE_SELECT_BUG
  if (el._shim) sizeShim(el);
//#endif
};

// The arrow of the item a pop-up opened from points where it opened.
var pointOpener = (st, entry) => {
  var dir = entry._below ? (entry._up ? 'up' : 'down') : (entry._left ? 'left' : 'right');
  var a = entry._anchor, k, el = a._cell ? itemOf(a._cell) : (k = topIndexOf(st, a._opener)) >= 0 && st._tops[k]._cell;
  if (el) for (var arrow of queryAll(el, '.kvarrow')) setAttr(arrow, 'data-dir', dir);
};

var reveal = (m, entry) => {
  var s = entry.el.style, effect = null;
  s.transition = s.clipPath = '';
  // The property an effect moves, from where to where, and how.
//#ifdef MENU_SCROLL_EFFECT
  if (m.scrDel > 0 && animate(m, entry._level)) {
    effect = ['clipPath', entry._up ? 'inset(100% 0 0 0)' : 'inset(0 0 100% 0)', 'inset(0 0 0 0)',
              'clip-path ' + m.scrDel + 'ms linear'];
  }
//#endif
//#ifdef MENU_DELAY_EFFECT
  if (!effect && m.bShowDel > 0 && animate(m, entry._level)) {
    effect = ['opacity', 0, m.v60 > 0 ? m.v60 / 100 : 1,
              'opacity ' + m.bShowDel + 'ms steps(' + Math.max(m.fadingSteps || 2, 2) + ',end)'];
  }
//#endif
  if (effect) s[effect[0]] = effect[1];
  s.visibility = 'visible';
  if (effect) {
    void entry.el.offsetHeight;
    s.transition = effect[3];
    s[effect[0]] = effect[2];
  }
};

//#ifdef MENU_SCROLL
var SCROLL_PICTURE = 16;  // height of the scroll buttons' pictures

function addScrollButtons(st, el, room) {
  var m = st.m, list = el._list, doc = el.ownerDocument;
  var make = (picture, direction) => {
    // A fixed band, so that the pop-up's height is known before the picture loads.
    var band = SCROLL_PICTURE + (m.scrollHeight || 0);
    var b = decoration(doc, 'div', 'kvscroll',
        'text-align:center;cursor:pointer;overflow:hidden;line-height:' + band + 'px;height:' + band + 'px');
    b.innerHTML = styled('<img src="' + escapeAttr(absolute((m.v21 || '.') + '/' + m.fnm + picture, doc)) + '" height="' +
        SCROLL_PICTURE + '" style="vertical-align:middle" alt="" />');
    restyle(b);
    on(b, 'mouseover', () => {
      W.clearInterval(st._scrollTimer);
      st._scrollTimer = W.setInterval(() => { list.scrollTop += direction * (m.scrollStep || 10); }, m.v55);
    });
    on(b, 'mouseout', () => { W.clearInterval(st._scrollTimer); });
    return b;
  };
  el.insertBefore(make('sup.gif', -1), list);
  el.insertBefore(make('sdown.gif', 1), list.nextSibling);
  var h = el.offsetHeight;
  if (h > room) list.style.maxHeight = px(Math.max(list.offsetHeight - (h - room), 20));
}

function removeScrollButtons(el) {
  var buttons = queryAll(el, '.kvscroll');
  for (var b of buttons) el.removeChild(b);
}
//#endif

//#ifdef FIX_IE_SELECT_BUG
// Read while the script runs: the folder of the blank page.
var runtimeFolder = (() => {
  var s = D.currentScript, src = s?.src || '';
  return src.substring(0, src.lastIndexOf('/') + 1);
})();

// A blank frame under the pop-up covers embedded objects of the page.
function shim(entry, show) {
  var el = entry.el, doc = el.ownerDocument;
  if (!show) { if (el._shim) el._shim.style.display = 'none'; return; }
  if (!el._shim) {
    var f = decoration(doc, 'iframe', '', 'position:absolute;border:0;margin:0;padding:0');
    f.src = runtimeFolder + 'twsblank.htm';
    setAttr(f, 'tabindex', '-1');
    f.title = '';
    doc.body.insertBefore(f, el);
    el._shim = f;
  }
  el._shim.style.display = '';
  sizeShim(el);
}

function sizeShim(el) {
  var f = el._shim.style;
  f.left = el.style.left;
  f.top = el.style.top;
  f.width = px(el.offsetWidth);
  f.height = px(el.offsetHeight);
  f.zIndex = (+el.style.zIndex || 1) - 1;
}
//#endif

// Closes the pop-ups above `level` (0: all of them).
var closeTo = (st, level) => {
//#ifdef MENU_SCROLL
  W.clearInterval(st._scrollTimer);
//#endif
  while (st._open.length > level) {
    var entry = st._open.pop(), el = entry.el, s = el.style;
    s.visibility = 'hidden';
    s.transition = '';
    // Out of the layout, so that a closed pop-up never widens the page. A
    // long one keeps its layout, so that it shows again at once: above the
    // page, where nobody sees it, and hidden from assistive technology (its
    // parts stay visible: hiding ten thousand rows costs some engines a tenth
    // of a second, and as much again to show them).
    if (el._kv._count > FIRST_ROWS) {
      s.left = s.top = '0px';
      s.transform = 'translateY(-100000px)';
      hideFromReaders(el);
    } else {
      s.display = 'none';
    }
    setCurrent(st, el, null);
//#ifdef FIX_IE_SELECT_BUG
    if (el._shim) shim(entry, false);
//#endif
    if (entry._anchor._opener) setAttr(entry._anchor._opener, 'aria-expanded', 'false');
    if (entry._level == 1) restorePending(st);
  }
};

// Restores the top-level item whose highlight waited for its pop-up to close.
var restorePending = (st) => {
  var restore = st._pending;
  st._pending = null;
  if (restore) restore();
};

var scheduleClose = (st) => {
  if (!st.m.mout || touching()) return;
  cancel(st._closeTimer);
  st._closeTimer = closeLater(st, st.m.closeDelay > 0 ? st.m.closeDelay : 1);
};

// Closes all of the menu's pop-ups after `ms`; a link followed closes them
// once its click is done.
var closeLater = (st, ms) => later(() => { closeTo(st, 0); }, ms);

var cancelClose = (st) => { cancel(st._closeTimer); };

var stopTimers = (st) => { cancel(st._openTimer); cancelClose(st); };

// ---- touch and presses outside -------------------------------------------

// The menu `node` belongs to, and the top-level item or pop-up row it lies in.
var menuAt = (node) => {
  for (var n = node; n?.nodeType == 1; n = n.parentNode) {
    if (n._top) return n._top;
    var popup = n._kv && n;
    if (n._owner) return {st: n._owner, _popup: popup, _cell: popup && cellOf(node, popup)};
  }
  return null;
};

// Every document a menu draws in watches presses: one outside a menu closes
// it (in every mode: a finger cannot leave a menu), and a tap opens a folder
// first and follows its own link only at the second tap.
var watchPointer = (doc) => {
  if (doc._watched) return;
  doc._watched = true;
  var seen = (e) => { pointer = e.pointerType || 'mouse'; }, forget = () => { tap = null; };
  // A pointer entering an element sends pointerover and mouseover before
  // its first pointermove: a mouse taken up after a finger would otherwise
  // have its first entry onto an item taken for the tap's.
  on(doc, 'pointerover', seen, true);
  on(doc, 'pointermove', seen, true);
  on(doc, 'pointercancel', forget, true);
  on(doc, 'keydown', forget, true);
  on(doc, 'pointerdown', (e) => {
    var at = menuAt(e.target);
    tap = null;
    seen(e);
    if (touching() && at) {
      var name = at._index !== undefined ? at.st._tops[at._index]._popup : (at._cell ? subName(at._popup, at._cell) : '');
      tap = {at: at, _open: isOpen(at.st, name)};
    }
    for (var other of Object.values(states)) if (other != at?.st && other._open.length) closeTo(other, 0);
  }, true);
  on(doc, 'click', (e) => {
    var t = tap;
    tap = null;
    if (!t) return;
    var at = menuAt(e.target);
    if (!at || at.st != t.at.st || at._index !== t.at._index || at._cell != t.at._cell) return;
    if (at._index !== undefined ? tapTop(at.st, at._index, t._open) : tapRow(at.st, at._popup, at._cell, t._open)) {
      consume(e);
    }
  }, true);
};

var ownLink = (el) => {
  var href = el.tagName == 'A' || el.tagName == 'AREA' ? getAttr(el, 'href') : '';
  return href && href != '#' && !/^javascript:/i.test(href);
};

// A tap on top-level item `i`; true when it is dealt with here (the link is
// not followed).
var tapTop = (st, i, wasOpen) => {
  var item = st._tops[i];
  stopTimers(st);
  if (!item._popup) { closeTo(st, 0); return false; }
  if (!wasOpen || !isOpen(st, item._popup)) {
    openItem(st, item);
    if (!item._area) { chgBg(st.m, item._cell.id, 3); chgBg(st.m, item._cell.id, 0); }
    return true;
  }
  closeTo(st, 0);
  return !ownLink(item._focus);
};

// A tap on a row of a pop-up.
var tapRow = (st, popup, cell, wasOpen) => {
  if (!cell) return true;
  var level = levelOf(st, popup), item = itemOf(cell), name = subName(popup, cell);
  stopTimers(st);
  setCurrent(st, popup, cell);
  if (name && (!wasOpen || !isOpen(st, name))) {
    openSub(st, popup, cell, false);
    return true;
  }
  if (item.tagName == 'A') { closeLater(st, 0); return false; }
  closeTo(st, level);
  return true;
};

// ---- a page's strict content security policy ------------------------------
//
// A policy without 'unsafe-inline' keeps the bar's event handler attributes
// from running and its style attributes and written <style> elements from
// applying; what the CSSOM sets still applies. The runtime then sets those
// styles itself, gives the pop-ups it builds theirs the same way, and runs
// the bar's handler texts: only calls of the menu's own functions, read and
// never evaluated.

// Whether the page refuses style attributes; a probe of the runtime's own
// (some engines keep a refused attribute's text, others drop it).
var refused = (() => {
  try {
    var probe = D.createElement('div');
    probe.innerHTML = '<i style="display:none"></i>';
    return !probe.firstChild.style.length;
  } catch (e) {
    return false;  // markup from strings is refused altogether
  }
})();

// Applies the style attribute of `el` through the CSSOM where the page
// refused it; false when the engine dropped the attribute's text as well.
var reapply = (el) => {
  var text = getAttr(el, 'style');
  if (el.style.length) return true;
  if (text?.includes(':')) el.style.cssText = text;
  return text !== '';
};

// Markup the runtime writes: under a refusing page, its style attributes
// travel as data-kvstyle, which restyle() applies.
var styled = (html) => {
  return refused ? html.replace(/(<[^<>]*?\s)style="/g, '$1data-kvstyle="') : html;
};

// Applies through the CSSOM the styles of `root` and below it that the page
// refused (those the runtime set itself apply already).
var restyle = (root) => {
  if (!refused) return;
  for (var el of [...queryAll(root, '[style],[data-kvstyle]'), root]) {
    var written = getAttr(el, 'data-kvstyle');
    if (written !== null) {
      el.removeAttribute('data-kvstyle');
      el.style.cssText += ';' + written;
    } else {
      reapply(el);
    }
  }
};

// The elements the generated page writes for menu `m` outside its bar.
var looseParts = (m) => {
  var n = m.name;
  return queryAll(D, '[id^="pre0' + n + 'tlm"],[id^="pre1' + n + 'tlm"],[id^="' + n + 'menubg"],' +
      '[id^="' + n + '_"],#TrackPath_' + n + ',#menubar_' + n + ',#' + n + 'tl');
};

// The outermost element of the bar (an image map's picture lies in a layout
// table of its own).
function barRoot(st) {
  var m = st.m, items = topItems(st), picture = byId(m.name + 'tl');
  if (picture?.parentNode.closest) picture = picture.parentNode.closest('table') || picture;
  return byId('menubar_' + m.name) || byId(m.name + 'mainKVMenu1') || items._container || picture ||
      items._box?.parentNode;
}

var strictPolicy = (st) => {
  if (refused) {
    var m = st.m, root = barRoot(st), parts = looseParts(m), bar = root ? styledIn(root) : [], dropped = false;
    for (var el of bar.concat(toArray(parts))) if (!reapply(el)) dropped = true;
    // The pictures the page preloads stay out of sight.
    for (var part of parts) {
      if (part.tagName == 'IMG' && getAttr(part, 'width') == '1' && !part.style.length) part.style.display = 'none';
    }
    // The bar's written style sheet.
    for (var sheet of toArray(tags(D, 'style'))) {
      var text = sheet.textContent;
      if (!sheet._copied && text.includes('.' + m.name + 'CL0') && !sheet.sheet?.cssRules.length) {
        sheet._copied = true;
        addSheet(D, text);
      }
    }
    if (dropped && root) recoverDropped(st, root, bar);
  }
  runHandlers(st);
};

// Some engines drop the text of a refused style attribute: the bar's styles
// are then read from the page's own markup, fetched again and parsed inertly
// (no script runs, nothing loads). The elements with style attributes pair up
// in document order; a markup that differs from the bar is left alone.
var recoverDropped = (st, root, targets) => {
  if (!root.id) return;
  // With the page's own credentials: a fetch's are those of its site.
  fetch(D.URL).then((response) => response.ok ? response.arrayBuffer() : null).then((bytes) => {
    if (!bytes) return;
    var decoder;
    try { decoder = new TextDecoder(D.characterSet); } catch (e) { decoder = new TextDecoder(); }
    var copy = new DOMParser().parseFromString(decoder.decode(bytes), 'text/html').getElementById(root.id);
    if (!copy) return;
    var sources = styledIn(copy);
    if (sources.length != targets.length || targets.some((el, i) => el.tagName != sources[i].tagName)) return;
    // What the runtime set meanwhile (a highlight) stays on top.
    targets.forEach((el, i) => { el.style.cssText = getAttr(sources[i], 'style') + ';' + el.style.cssText; });
    st._orig = {};
    colourBarArrows(st._tops);
  }).catch(() => { /* the policy refuses the request too */ });
};

var HANDLER_CALLS = {chgBg: chgBg, exM: exM, coM: coM, f55: f55, f58: f58};
var HANDLER_EVENTS = ['mouseover', 'mouseout', 'mousedown', 'click'];

// The calls of a handler text ("chgBg(m1,'m1tlm0',3);exM(m1,'m1mn1','m1tlm0',event)"):
// each statement that is a whole call of one of the menu's functions with
// literal arguments; anything else is skipped.
var handlerCalls = (text) => {
  var calls = [], statements = text.match(/(?:'(?:[^'\\]|\\.)*'|"(?:[^"\\]|\\.)*"|[^;'"])+/g) || [];
  for (var statement of statements) {
    var call = /^\s*([A-Za-z_$][\w$]*)\s*\(([\s\S]*)\)\s*$/.exec(statement);
    if (!call || !HANDLER_CALLS.hasOwnProperty(call[1])) continue;
    var args = call[2].match(/'(?:[^'\\]|\\.)*'|"(?:[^"\\]|\\.)*"|[^,\s][^,]*/g) || [];
    calls.push({_fn: HANDLER_CALLS[call[1]], _args: args});
  }
  return calls;
};

var handlerValue = (arg, el, e) => {
  arg = arg.trimEnd();
  // The texts the bar passes (menu, pop-up and element names, sounds) hold
  // no escapes but of a quote.
  if (/^['"]/.test(arg)) return arg.slice(1, -1).replace(/\\([\s\S])/g, '$1');
  if (arg == 'event') return e;
  if (arg == 'this') return el;
  if (/^m\d+$/.test(arg)) return W[arg];
  if (/^-?\d+(\.\d+)?$/.test(arg)) return +arg;
};

// Runs the bar's handler texts when the page refuses to: whether it does
// shows in the handler property, which is null for a refused text.
var runHandlers = (st) => {
  var items = topItems(st), seen = [];
  for (var item of items) {
    for (var el of [item._cell, item._focus, item._root]) {
      if (seen.includes(el)) continue;
      seen.push(el);
      for (var type of HANDLER_EVENTS) {
        var text = getAttr(el, 'on' + type);
        if (!text || typeof el['on' + type] == 'function') continue;
        var calls = handlerCalls(text);
        if (calls.length) on(el, type, replay(el, calls));
      }
    }
  }
};

var replay = (el, calls) => (e) => {
  for (var call of calls) call._fn(...call._args.map((arg) => handlerValue(arg, el, e)));
};

// ---- the top-level bar ---------------------------------------------------

var HANDLER_POPUP = /exM\(\s*\w+\s*,\s*'([^']*)'/;

var popupOf = (el) => {
  var text = (getAttr(el, 'onmouseover') || '') + ' ' + (getAttr(el, 'onclick') || '');
  var match = HANDLER_POPUP.exec(text);
  return match && match[1] != 'none' ? match[1] : '';
};

// The top-level items of the bar: their elements, the element that takes the
// focus, the element around both and the pop-up each opens.
function topItems(st) {
  if (st._tops) return st._tops;
  var m = st.m, items = [], container = null, box = null, i, el;
  for (i = 0; (el = byId(m.name + 'tlm' + i)); i++) {
    var inner = byId(m.name + 'tlm' + i + 'a');
    var focus = inner?.tagName == 'A' ? inner : el;
    if (el.tagName == 'IMG' && el.parentNode.tagName == 'A') focus = el.parentNode;
    var outer = focus.contains(el) ? focus : el;
    items.push({_cell: el, _focus: focus, _root: outer, _popup: popupOf(el) || popupOf(focus), _index: i});
  }
  if (items.length) {
    container = byId(m.name + 'mainKVMenu2');
    if (!container) for (el = items[0]._cell; el && el.tagName != 'TABLE'; el = el.parentNode) container = el.parentNode;
    box = byId(m.name + 'mainKVMenu1') || container;
  } else {
    var map = D.querySelector('map[name="' + m.name + 'map"]');
    var areas = map ? tags(map, 'area') : [];
    toArray(areas).forEach((area, k) => {
      items.push({_cell: area, _focus: area, _root: area, _popup: popupOf(area), _index: k, _area: true});
    });
    box = byId(m.name + 'tl');
    if (box) box = tags(box, 'img')[0] || box;
    if (map) map._owner = st;
    items._map = map;
  }
  st._tops = items;
  items._container = container;
  items._box = box;
  return items;
}

var topIndexOf = (st, node) => {
  var items = topItems(st);
  return node ? items.findIndex((item) => item._cell == node || item._focus.contains(node)) : -1;
};

// The direction of the pop-up of a top-level item, before it has opened.
function barDirection(st) {
  if (st.m.menuHorizontal) return st.m.rev ? 'up' : 'down';
  return !!st.m.rev != st._rtl ? 'left' : 'right';
}

// The arrow pictures of the bar become arrows drawn in the items' text
// colour, so that they show on every background the item takes.
function drawBarArrows(st, item) {
  var m = st.m, pictures = tags(item._root, 'img');
  var ends = ['/' + m.fnm + 'ia.gif', '/' + m.fnm + 'iad.gif'];
  for (var i = pictures.length - 1; i >= 0; i--) {
    var img = pictures[i], src = getAttr(img, 'src') || '', plain = src;
    try { plain = decodeURIComponent(src); } catch (e) { /* kept as written */ }
    var arrow = ends.some((end) => { return src.slice(-end.length) == end || plain.slice(-end.length) == end; });
    if (!arrow) continue;
    var size = +getAttr(img, 'width') || m.iconSize || 16;
    // Beside the caption, a gap; alone in a column of its own, a block, which
    // makes its row no taller than the rows without an arrow.
    var gap = 'margin-' + (st._rtl ? 'right:' : 'left:');
    var style = img.previousSibling || img.nextSibling ? 'vertical-align:middle;' + gap + '4px;' : 'display:block;' + gap + 'auto;';
    var holder = D.createElement('span');
    holder.innerHTML = styled(arrowHtml(size, style, barDirection(st)));
    restyle(holder);
    img.parentNode.replaceChild(holder.firstChild, img);
  }
  item._arrows = toArray(queryAll(item._root, '.kvarrow'));
}

// The arrows of top-level items take their link's colour, or black or white
// where that colour would not stand out on the item's background. All the
// colours are read before any is set: each set between two reads would make
// the engine work out the page's styles again.
function colourBarArrows(items) {
  var colours = [];
  for (var item of items) {
    if (!item || !item._arrows || !item._arrows.length) continue;
    var text = computed(item._focus).color;
    for (var arrow of item._arrows) {
      var back = backgroundBehind(arrow.parentNode);
      colours.push([arrow, (back && arrowColour(text, back)) || text]);
    }
  }
  for (var [el, colour] of colours) el.style.color = colour;
}

// The direction of the bar's text as its markup says it, read without
// working out the page's styles (setupBar reads the styles later).
var markedRtl = (el) => getAttr(el.closest?.('[dir]') || D.documentElement, 'dir')?.toLowerCase() == 'rtl';

// What the bar looks like, before the page first paints: its resets, the
// classes the menu's rules look for and its arrows. Nothing here reads
// styles or the layout, which the engine would have to work out early.
function setupLook(st) {
  var items = topItems(st), bar = items._container;
  if (!items.length) return;
  var root = barRoot(st);
  if (root) {
    root.classList.add('kvroot');
    tableReset(root);
  }
  st._rtl = markedRtl(bar || items[0]._root);
  if (bar) {
    bar.classList.add('kvbar');
    bar._owner = st;
  } else if (items._box) {
    items._box._owner = st;
    items._box.parentNode.classList.add('kvbar');
  }
  for (var i = 0; i < items.length; i++) {
    var item = items[i], f = item._focus;
    f.classList.add('kvmi');
    if (tags(f, 'img').length && !squash(f.textContent)) f.classList.add('kvpic');
    item._root._top = {st: st, _index: i};
    if (!item._area) drawBarArrows(st, item);
  }
  watchPointer(D);
}

// Roles, focus order and keys of the bar, once the page has painted or the
// visitor first reaches for it.
function setupBar(st) {
  var m = st.m, items = topItems(st), bar = items._container;
  if (!items.length) return;
  // The direction the page's styles give, where they differ from the markup's.
  var rtl = isRtl(bar || items[0]._root);
  if (rtl != st._rtl) {
    st._rtl = rtl;
    for (var item of items) {
      for (var arrow of item._arrows || []) {
        var a = arrow.style, left = a.marginLeft;
        a.marginLeft = a.marginRight;
        a.marginRight = left;
        setAttr(arrow, 'data-dir', barDirection(st));
      }
    }
  }
  if (bar) {
    // The layout tables between the bar and its items are no part of the menu
    // (a cell that is an item itself gets its role below).
    var parts = queryAll(bar, 'table,tbody,thead,tr,td,th');
    for (var part of parts) setAttr(part, 'role', 'none');
    var outer = byId(m.name + 'mainKVMenu1');
    if (outer) setPresentation(outer, bar);
  } else if (items._box) {
    // An image map's areas are the bar's items: the map holds them all.
    bar = items._map;
  }
  if (bar) {
    setAttr(bar, 'role', 'menubar');
    setAttr(bar, 'aria-orientation', m.menuHorizontal ? 'horizontal' : 'vertical');
    if (!getAttr(bar, 'aria-label') && !getAttr(bar, 'aria-labelledby')) setAttr(bar, 'aria-label', squash(D.title) || 'Menu');
  }
  // Pop-ups drawn in another frame are not this document's to name.
  var here = popupWindow(m) == W;
  st._roving = 0;
  for (var i = 0; i < items.length; i++) {
    var item = items[i], f = item._focus;
    setAttr(f, 'role', 'menuitem');
    setAttr(f, 'tabindex', i == 0 ? '0' : '-1');
    if (item._popup) {
      setAttr(f, 'aria-haspopup', 'true');
      setAttr(f, 'aria-expanded', 'false');
      if (here) setAttr(f, 'aria-controls', 'kvpop_' + item._popup);
    }
    if (item._area && !getAttr(f, 'alt') && !getAttr(f, 'aria-label')) {
      var href = getAttr(f, 'href') || '';
      setAttr(f, 'alt', /^javascript:/i.test(href) || !href ? 'Menu ' + (i + 1) : href);
    }
    if (m.v19 && f.tagName == 'A' && !getAttr(f, 'target') && m.cntFrame) setAttr(f, 'target', m.cntFrame);
    if (!item._area) isolateCaption(f);
    // An item without a link of its own does nothing when followed; a strict
    // policy would refuse its script address (and say so).
    if (/^javascript:void\(0\);?$/.test(getAttr(f, 'href') || '')) on(f, 'click', (e) => { e.preventDefault(); });
    on(f, 'keydown', barKey(st, i));
    on(f, 'focus', barFocus(st, i, true));
    on(f, 'blur', barFocus(st, i, false));
  }
  st._barSet = true;
  colourBarArrows(items);
}

// Each caption keeps its own direction, whatever the page's: its text (the
// children from the first to the last that hold text, below the layout
// cells of an icon column) goes into a <bdi>.
function isolateCaption(el) {
  if (tags(el, 'bdi').length) return;
  var cells = tags(el, 'td');
  if (cells.length) {
    for (var cell of cells) if (!tags(cell, 'td').length) isolateCaption(cell);
    return;
  }
  var first = null, last = null;
  for (var n = el.firstChild; n; n = n.nextSibling) {
    var text = n.nodeType == 3 || (n.nodeType == 1 && getAttr(n, 'class') != 'kvarrow') ? n.textContent : '';
    if (!/\S/.test(text)) continue;
    if (!first) first = n;
    last = n;
  }
  if (!first) return;
  var bdi = el.ownerDocument.createElement('bdi');
  el.insertBefore(bdi, first);
  for (var next; first; first = next) {
    next = first == last ? null : first.nextSibling;
    bdi.appendChild(first);
  }
}

function setPresentation(outer, bar) {
  for (var n = bar.parentNode; n && n != outer.parentNode; n = n.parentNode) {
    if (n.setAttribute && n != bar) setAttr(n, 'role', 'none');
  }
}

// An image map's area has no box of its own: a ring drawn over its
// rectangle shows where the focus is.
function areaRing(st, item, show) {
  var ring = st._ring;
  if (!show) { if (ring) ring.style.display = 'none'; return; }
  var a = areaAnchor(item._cell);
  if (!a.el || a.el == item._cell) return;
  if (!ring) {
    ring = st._ring = decoration(D, 'div', 'kvringbox', 'position:absolute;pointer-events:none;z-index:' + (TOP_Z - MAX_LEVELS));
    D.body.appendChild(ring);
  }
  var r = anchorRect(a), s = ring.style;
  s.left = px(r.left + scrollX(W));
  s.top = px(r.top + scrollY(W));
  s.width = px(r.right - r.left);
  s.height = px(r.bottom - r.top);
  ring.style.display = '';
}

var barFocus = (st, i, focused) => {
  return () => {
    var item = st._tops[i];
    if (focused && st._roving != i) {
      // One item of the bar is in the tab order: the one last focused.
      setAttr(item._focus, 'tabindex', '0');
      setAttr(st._tops[st._roving]._focus, 'tabindex', '-1');
      st._roving = i;
    }
    if (item._area) { areaRing(st, item, focused && keyboardFocus(item._focus)); return; }
    // Leaving an item whose pop-up is open keeps its highlight.
    chgBg(st.m, item._cell.id, focused ? 3 : 0, !isOpen(st, item._popup));
  };
};

// Opens the pop-up of top-level item `item` unless it is open.
var openItem = (st, item) => {
  if (!isOpen(st, item._popup)) {
    closeTo(st, 0);
    openTop(st, item._popup, item._area ? areaAnchor(item._cell) : item._cell, item._focus);
  }
};

var openFromBar = (st, i, last) => {
  var item = st._tops[i], entry;
  if (!item._popup) return false;
  cancelClose(st);
  openItem(st, item);
  if ((entry = st._open[0])) focusEnd(st, entry, last);
  return true;
};

var moveInBar = (st, i, step) => {
  var n = st._tops.length;
  closeTo(st, 0);
  focusTop(st, ((i + step) % n + n) % n);
};

// Some engines focus an image map's area only while it is in the tab order.
var focusTop = (st, k) => {
  var f = st._tops[k]._focus;
  setAttr(f, 'tabindex', '0');
  f.focus();
};

// What an item is called: its label, its text or its picture's text.
var nameOf = (el) => {
  return getAttr(el, 'aria-label') || squash(el.textContent) || getAttr(el, 'alt') || '';
};

var barKey = (st, i) => {
  return (e) => {
    var horizontal = st.m.menuHorizontal, key = e.key, handled = true, [forward, back] = sideKeys(st);
    var next = horizontal ? forward : 'ArrowDown', previous = horizontal ? back : 'ArrowUp';
    var opens = horizontal ? 'ArrowDown' : forward;
    if (key == next) moveInBar(st, i, 1);
    else if (key == previous) moveInBar(st, i, -1);
    else if (key == 'Home' || key == 'End') moveInBar(st, i, (key == 'End' ? st._tops.length - 1 : 0) - i);
    else if (key == 'Enter' || key == ' ' || key == opens) {
      handled = openFromBar(st, i, false);
      if (!handled && key == ' ') { st._tops[i]._focus.click(); handled = true; }
    } else if (key == 'ArrowUp' && horizontal) handled = openFromBar(st, i, true);
    else if (key == 'Escape') closeTo(st, 0);
    else if (key == 'Tab') { closeTo(st, 0); handled = false; }
    else if (typed(e)) {
      var texts = st._tops.map((item) => squash(nameOf(item._focus)).toLowerCase());
      var found = typeAhead(st, texts, i, key);
      if (found >= 0 && found != i) moveInBar(st, i, found - i);
    } else handled = false;
    if (handled) consume(e);
  };
};

function areaAnchor(area) {
  var c = (getAttr(area, 'coords') || '').split(',');
  var map = area.parentNode, img = map && D.querySelector('img[usemap="#' + getAttr(map, 'name') + '"]');
  return {el: img || area, coords: [+c[0] || 0, +c[1] || 0, +c[2] || 0, +c[3] || 0]};
}

// The bar's area at the rectangle `coords` (handlers that pass no event).
function areaAt(st, coords) {
  var items = topItems(st);
  for (var item of items) {
    if (!item._area) continue;
    var c = areaAnchor(item._cell).coords;
    if (c.join() == coords.join()) return item._cell;
  }
  return null;
}

function openTop(st, name, anchor, opener) {
  var a = anchor.coords ? anchor : {el: anchor};
  a._opener = opener;
  var win = popupWindow(st.m);
  return open(st, name, a, 1, win.document);
}

// ---- keep the bar in sight, URL sync -------------------------------------

//#ifdef MENU_KEEP_VISIBLE
function keepVisible(st) {
  var m = st.m, bar = byId('menubar_' + m.name);
  if (!m.bkv || !bar) return;
  var margin = m.bkv < 0 ? 0 : m.bkv;
  // The wrapper floats above the page: a spacer after it keeps the room the
  // bar takes, so that the page's text does not slide under it.
  var spacer = D.createElement('div');
  spacer.style.height = px(bar.offsetHeight);
  bar.parentNode.insertBefore(spacer, bar.nextSibling);
  var home = rectOf(bar).top + scrollY(W), frame = 0;
  on(W, 'scroll', () => {
    if (frame) return;
    frame = W.requestAnimationFrame(() => {
      frame = 0;
      var parent = bar.offsetParent, offset = 0;
      if (parent && parent != D.body && computed(parent).position != 'static') {
        offset = rectOf(parent).top + scrollY(W) + parent.clientTop;
      }
      bar.style.top = px(Math.max(home, scrollY(W) + margin) - offset);
      for (var entry of st._open) place(st, entry);
    });
  });
}
//#endif

//#ifdef MENU_SYNCHRONIZATION
function sameUrl(a, b) { return a && b && a.replace(/#.*$/, '') == b.replace(/#.*$/, ''); }

// Marks the top-level item under which the page shown lies.
function syncWithUrl(st) {
  var m = st.m, items = topItems(st), content = () => findFrame(W.top, m.cntFrame, 0);
  var here = () => {
    if (m.v62 != 2) return W.location.href;
    try { return content()?.location.href || ''; } catch (e) { return ''; }
  };
  var probe = D.createElement('a');
  var holds = (name, url, depth) => {
    var list = W[name];
    if (!list || depth > 10) return false;
    for (var pos = 1; pos * 5 <= list.length; pos++) {
      var r = row(m, list, pos);
      if (r._url) { probe.href = link(m, r._url); if (sameUrl(probe.href, url)) return true; }
      if (r._sub && holds(name + '_' + pos, url, depth + 1)) return true;
    }
    return false;
  };
  var mark = () => {
    var url = here();
    for (var item of items) {
      var current = sameUrl(item._focus.href, url) || (item._popup && holds(item._popup, url, 0));
      if (current) setAttr(item._focus, 'aria-current', 'page');
      else item._focus.removeAttribute('aria-current');
      if (!item._area) {
        st._sync = current ? item._cell.id : (st._sync == item._cell.id ? null : st._sync);
        chgBg(m, item._cell.id, current ? 3 : 0, 1);
      }
    }
  };
  mark();
  if (m.v62 == 2) {
    try { var f = content(); if (f?.frameElement) on(f.frameElement, 'load', mark); } catch (e) { /* another site */ }
  }
}
//#endif

// ---- the event functions the generated code calls ------------------------

// The address of the picture the page preloads as `id`, else `fallback`.
function preloaded(id, fallback) {
  var pre = byId(id);
  return pre && getAttr(pre, 'src') ? pre.src : fallback;
}

//#ifdef MENU_BITMAP_TOP_LEVEL_ITEMS
// The position of a top-level item in the bar, from its id.
function itemNumber(el) { return +el.id.substring(el.id.lastIndexOf('tlm') + 3); }

function topPicture(el, hover) {
  el.src = preloaded('pre' + (hover ? 1 : 0) + el.id,
                     el.src.replace(/_i(\d+)h?\.png$/, '_i' + itemNumber(el) + (hover ? 'h' : '') + '.png'));
}

//#ifdef MENU_EX_BITMAP_TOP_LEVEL_ITEMS
// With hover pictures for the parts, the parts beside a hovered item change too.
function partPictures(m, el, hover) {
  var k = itemNumber(el), before = byId('l' + el.id), after = byId('l' + m.name + 'tlm' + (k + 1));
  var swap = (part, name) => {
    if (!part) return;
    part.src = preloaded(m.name + name, part.src.replace(/_(bh|b|eh|e|slh|srh|s)\.png$/, name + '.png'));
  };
  swap(before, k == 0 ? (hover ? '_bh' : '_b') : (hover ? '_srh' : '_s'));
  var last = !byId(m.name + 'tlm' + (k + 1));
  swap(after, last ? (hover ? '_eh' : '_e') : (hover ? '_slh' : '_s'));
}
//#endif
//#endif

// Highlights a top-level item (mode 3) or restores it (mode 0). Without
// `now`, an item whose pop-up is open keeps its highlight until it closes.
function chgBg(m, id, mode, now) {
  var cell = byId(id);
  if (!cell) return;
  var st = state(m);
  var apply = (lit) => {
//#ifdef MENU_SYNCHRONIZATION
    if (st._sync == id) lit = true;
//#endif
//#ifdef MENU_BITMAP_TOP_LEVEL_ITEMS
    if (cell.tagName == 'IMG') {
      topPicture(cell, lit);
//#ifdef MENU_EX_BITMAP_TOP_LEVEL_ITEMS
      partPictures(m, cell, lit);
//#endif
      return;
    }
//#endif
    var a = byId(id + 'a'), saved = st._orig[id] || (st._orig[id] = {_bg: cell.style.backgroundColor, _col: a ? a.style.color : ''});
    cell.style.backgroundColor = lit && m.tlmHlBg ? m.tlmHlBg : saved._bg;
    if (a) {
      a.style.color = lit ? m.tlmHlCol : saved._col;
//#ifdef MENU_BOLD_ON_HOVER
      if (m.boh) a.style.fontWeight = lit ? 'bold' : '';
//#endif
    }
    // Before the bar is set up (the page may not have painted yet), its
    // arrows wait for the colours that setup reads for all of them at once.
    var k = st._barSet ? topIndexOf(st, cell) : -1;
    if (k >= 0) colourBarArrows([st._tops[k]]);
  };
  if (mode == 3) {
    cancelClose(st);
    if (st._pendingId != id) restorePending(st);
    apply(true);
    return;
  }
  var entry = st._open[0];
  if (!now && entry?._anchor.el == cell) {
    st._pending = () => { apply(false); };
    st._pendingId = id;
  } else {
    apply(false);
  }
}

// Opens the pop-up `name` at the top-level element `anchorId` ('coords': at
// the image map area l,t,r,b); 'none' closes the menu's pop-ups.
function exM(m, name, anchorId, e, l, t, r, b) {
  var st = state(m);
  // A tap's made-up pointer events: the tap itself opens (see watchPointer).
  if (e && /^mouse/.test(e.type) && touching()) return;
  stopTimers(st);
  var first = st._open[0], hover = e?.type == 'mouseover';
  // A pop-up that lies away from its item (below the whole bar) is reached
  // across the other items: passing over them does not switch at once.
  var away = hover && first?._away;
  var delay = away ? Math.max(m.itemOverDelay, 400) : m.itemOverDelay;
  if (name == 'none') {
    if (away) st._openTimer = closeLater(st, delay);
    else closeTo(st, 0);
    return;
  }
  if (first?.name == name) {
    closeTo(st, 1);
    return;
  }
  var anchor, opener;
  if (anchorId == 'coords') {
    var area = e?.target?.tagName == 'AREA' ? e.target : areaAt(st, [l, t, r, b]);
    anchor = area ? areaAnchor(area) : {el: byId(m.name + 'tl'), coords: [l || 0, t || 0, r || 0, b || 0]};
    if (!anchor.el) return;
    if (!area) anchor.el = tags(anchor.el, 'img')[0] || anchor.el;
    opener = area;
  } else {
    anchor = byId(anchorId);
    if (!anchor) return;
    var k = topIndexOf(st, anchor);
    opener = k >= 0 ? st._tops[k]._focus : anchor;
  }
  var show = () => { closeTo(st, 0); openTop(st, name, anchor, opener); };
  if (delay > 0 && hover) st._openTimer = later(show, delay);
  else show();
}

// The pointer left a top-level item: its pop-ups close after the delay
// unless the pointer comes back.
function coM(m) {
  var st = state(m);
  if (touching()) return;
  cancel(st._openTimer);
  scheduleClose(st);
}

function f55(id) { play(id); }

// Feedback on pressing a top-level link; the link itself navigates.
function f58(id) {
  var el = byId(id);
  if (el?.style) {
    el.style.opacity = 0.7;
    later(() => { el.style.opacity = ''; }, 200);
  }
  play('sndMnu2');
}

// The designer's own pages around a menu (its scheme snapshots) run a
// function once the page has loaded and then report through a navigation.
// Only where the page has no such name of its own.
if (!('addLoadHandler' in W)) {
  W.addLoadHandler = (handler) => {
    on(W, 'load', () => {
      // What waits for the first paint is done before the page's handler
      // shows the menu (its snapshot may be taken at once).
      for (var run of waiting.slice()) run();
      var f = typeof handler == 'function' ? handler : W[handler];
      if (typeof f == 'function') f();
    });
  };
}
if (!('navigate' in W)) W.navigate = (url) => { W.location.href = url; };

W.chgBg = chgBg;
W.exM = exM;
W.coM = coM;
W.f55 = f55;
W.f58 = f58;

// Work that shows nothing waits until the page has painted first, or until
// the visitor first reaches for it, whichever comes first: a capturing
// listener of the document runs it before the event gets to the bar.
var USE_EVENTS = ['pointerover', 'pointerdown', 'mouseover', 'mousedown', 'touchstart', 'focus', 'keydown', 'click'];
var waiting = [];
function afterPaint(fn) {
  var run = () => {
    var once = fn;
    fn = null;
    waiting = waiting.filter((other) => other != run);
    for (var type of USE_EVENTS) D.removeEventListener(type, run, true);
    once?.();
  };
  waiting.push(run);
  for (var type of USE_EVENTS) on(D, type, run, true);
  W.requestAnimationFrame(() => later(run, 0));
}

function setup() {
  // The menu's script set it to false; a page that took the name over keeps
  // its value.
  if (W.docLoaded === false) W.docLoaded = true;
//#ifdef PLAY_SOUNDS
  prepareSounds();
//#endif
  // A page that loads this script before its menus' scripts.
  if (!NS.menus) noteMenus();
  for (var k = 1; k <= (NS.menus || 1); k++) {
    var m = W['m' + k];
    if (!m || !m.name) continue;
    var st = state(m);
    if (st._ready) continue;
    st._ready = true;
//#ifdef MENU_POPUP_DYNAMIC_CREATION
    W.kvBuildDynamicBar?.(m);
//#endif
    if (m.v56 && m.v57) {
      var links = queryAll(D, 'a.' + m.name + 'CL0');
      for (var a of links) {
        var href = getAttr(a, 'href');
        if (href?.startsWith(m.v56)) setAttr(a, 'href', link(m, href));
      }
    }
    st._tops = null;
    // Under a refusing page the bar's styles come back before it paints;
    // otherwise only its handler texts are checked, which waits with the
    // rest of what does not show.
    if (refused) strictPolicy(st);
    afterPaint(() => {
      if (!refused) strictPolicy(st);
      setupBar(st);
    });
    setupLook(st);
//#ifdef MENU_KEEP_VISIBLE
    keepVisible(st);
//#endif
//#ifdef MENU_SYNCHRONIZATION
    if (m.v62) syncWithUrl(st);
//#endif
  }
}

// The menu's style sheet is in before the bar is parsed: the bar then
// paints in its own look at once, without styles worked out twice.
pageStyle(D);
if (D.readyState == 'loading') on(D, 'DOMContentLoaded', setup); else setup();
})();
