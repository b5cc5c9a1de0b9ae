// Creation calls of dynamic menus. The server code (or the page itself)
// calls them after this library; they fill the item arrays that menu_dom.js
// reads, and the top-level bar is built from the menu's templates when the
// page has loaded. A menu handle is the name of its item array.
if (!window.kvDynamic) {
window.kvDynamic = true;

function kvDynMenu(menuName) {
  var m = window[menuName || 'm1'];
  if (!m.mn) m.mn = new Array();
  if (!m.kvMenus) m.kvMenus = 0;
  return m;
}

function kvDynArray(name) {
  if (!window[name]) window[name] = new Array();
  return window[name];
}

function kvDynProps(name, attrs) {
  var parts = (attrs || '').split(';'), props = '';
  for (var i = 1; i < parts.length; i++) {
    if (parts[i].indexOf('w:') == 0 || parts[i].indexOf('p:') == 0) props += ';' + parts[i];
  }
  if (props) document[name + 'prop'] = props;
}

function addTopLevelMenu(text, link, target, attrs, menuName) {
  var m = kvDynMenu(menuName);
  var name = m.name + 'mn' + (++m.kvMenus);
  m.mn.push({text: text, link: link, target: target, attrs: attrs, menu: m.kvMenus});
  kvDynArray(name);
  kvDynProps(name, attrs);
  return name;
}

function addSubMenu(text, link, target, parent, attrs, menuName) {
  var items = kvDynArray(parent);
  items.push(text, link, 1, target, attrs);
  var name = parent + '_' + items.length / 5;
  kvDynArray(name);
  kvDynProps(name, attrs);
  return name;
}

function addMenuItem(text, link, target, parent, attrs, menuName) {
  if (!parent) {
    kvDynMenu(menuName).mn.push({text: text, link: link, target: target, attrs: attrs, menu: 0});
    return;
  }
  kvDynArray(parent).push(text, link, 0, target, attrs);
}

function getTopLevelMenu(number, menuName) {
  var name = (menuName || 'm1') + 'mn' + number;
  kvDynArray(name);
  return name;
}

// A value for a double-quoted attribute of the templates.
function kvDynAttr(text) {
  return String(text).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

// The caption stays HTML, and the link comes with its quotes already made
// character references; every other value is made safe for its attribute.
function kvDynFill(m, template, item, index) {
  var a = (item.attrs || '').split(';'), attr = {};
  for (var i = 1; i < a.length; i++) attr[a[i].substring(0, 1)] = a[i].substring(2);
  var icon = a[0] ? ' <img src="' + kvDynAttr(a[0].replace('(imgdir)', m.v21 || '.')) +
      '" style="border-style:none;vertical-align:middle" alt="" /> ' : '';
  var statusText = attr.s ? attr.s.replace(/\\/g, '\\\\').replace(/'/g, "\\'").replace(/\r/g, '\\r').replace(/\n/g, '\\n') : '';
  var status = attr.s ? 'onmouseover="window.status=\'' + kvDynAttr(statusText) +
      '\';return true" onmouseout="window.status=\'\';return true" ' : '';
  var values = {
    '(menuurl)': item.link || 'javascript:void(0);', '(menutxt)': item.text, '(trgframe)': kvDynAttr(item.target || ''),
    '(icon)': icon, '(bgcol)': kvDynAttr(attr.b || m.tlmOrigBg || ''), '(textcol)': kvDynAttr(attr.c || m.tlmOrigCol || ''),
    '(popbg)': kvDynAttr(attr.p || ''), '(status)': status, '(popw)': kvDynAttr(attr.w || ''), '(fontst)': '',
    '(menuind)': String(index), '(foldind)': String(item.menu)
  };
  // One pass, so that no value is taken for a token in its turn.
  return template.replace(/\((menuurl|menutxt|trgframe|icon|bgcol|textcol|popbg|status|popw|fontst|menuind|foldind)\)/g,
                          function (token) { return values[token]; });
}

window.kvBuildDynamicBar = function(m) {
  var bar = document.getElementById('menubar_' + m.name);
  if (!bar || !m.mn || !m.mn.length || bar.innerHTML) return;
  var html = window[m.name + 'tbl1'] || '';
  for (var i = 0; i < m.mn.length; i++) {
    if (i > 0) html += window[m.name + 'templSep'] || '';
    var item = m.mn[i];
    html += kvDynFill(m, window[m.name + (item.menu ? 'templFold' : 'templFile')] || '', item, i);
  }
  bar.innerHTML = html + (window[m.name + 'tbl2'] || '');
};
}
