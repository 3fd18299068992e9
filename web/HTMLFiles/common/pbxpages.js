// The editing pages' shared script: field names from the field map or from
// a page data script, loading the data script, the checks of what a page
// posts (Shift_JIS lengths, readings, digits), what a form posts, and what
// the page says after a post. A classic script: the pages load it with
// <script src>. Strict mode holds for this file alone; the page data
// scripts, classic scripts of their own, leave their arrays as globals,
// which this file reads.
'use strict';

var pbx = {};

// The pages' common look, put first into the page's head while it is read,
// so that the rules of a page's own <style> win.
(function () {
  var style = document.createElement('style');
  style.textContent = [
    'body { font-family: sans-serif; font-size: 14px; margin: 12px; }',
    'h1 { font-size: 18px; margin: 0 0 8px 0; }',
    'table { border-collapse: collapse; }',
    'th, td { border: 1px solid #999; padding: 2px 4px; }',
    'th { background: #e4e8f0; font-weight: normal; }',
    'td.no { text-align: right; font-family: monospace; }',
    'input.bad, select.bad { background: #fdd; }',
    'input.keep { background: #fff3c4; }',
    'input.fixed { background: #eee; color: #555; }',
    '#status { min-height: 1.4em; margin: 6px 0; }',
    '#status.error, #status.refused { color: #b00; font-weight: bold; }',
    '#report { margin: 0 0 8px 0; color: #b00; }',
    '#report li { white-space: pre-line; }',
    '#report li.note { color: #850; }',
    '.nav { margin-bottom: 8px; }',
    '.note { color: #555; font-size: 12px; }'
  ].join('\n');
  var head = document.getElementsByTagName('head')[0];
  head.insertBefore(style, head.firstChild);
})();

// ---- Field names ------------------------------------------------------------

// A template as the expansion walks it: literal pieces, the zero-padding
// width of each conversion, the text after the last one, and the loops.
// From a field map template {format, sets, params, repeat, loop, ranges}.
pbx.templateFromMap = function (t) {
  var lits = [], widths = [], rest = t.format, m;
  while ((m = /%(0?)(\d*)d/.exec(rest)) !== null) {
    lits.push(rest.substring(0, m.index));
    widths.push(m[1] === '0' ? parseInt(m[2], 10) : 0);
    rest = rest.substring(m.index + m[0].length);
  }
  return {format: t.format, lits: lits, widths: widths, tail: rest, params: t.params,
          sets: t.sets, repeat: t.repeat, loop: t.loop, ranges: t.ranges};
};

// A paged list's template from the data script's arFormat, arSeq and
// arParam: each piece ends in as many "0" as its conversion is wide; the
// ranges hold the selected block only.
pbx.templateFromData = function (format, seq, param) {
  var lits = [], widths = [];
  for (var i = 0; i < format.length; ++i) {
    var m = /^(.*?[^0])?(0*)$/.exec(format[i]);
    lits.push(m[1] || '');
    widths.push(m[2].length);
  }
  var params = format.length;
  return {format: format.join('%d'), lits: lits, widths: widths, tail: '', params: params,
          sets: params ? param.length / (2 * params) : 0, repeat: 1, loop: seq.slice(0, params),
          ranges: param};
};

pbx.pad = function (v, width) {
  var s = String(v);
  while (s.length < width) s = '0' + s;
  return s;
};

// Every name of a template in the order of the page data, for the request's
// number a (the query number, or for a paged template read from the field
// map the first range of the block).
pbx.expand = function (t, a, names) {
  if (t.params === 0) { names.push(t.tail); return; }
  var sets = t.sets, subst = -1, first = 0;
  if (t.repeat > 0) {
    if (a < 0) sets = t.sets * t.repeat;
    else if (t.repeat > 1) first = a;
  } else {
    subst = -t.repeat;
  }
  var values = [0, 0, 0, 0];
  function name() {
    var s = '';
    for (var i = 0; i < t.params; ++i) s += t.lits[i] + pbx.pad(values[i], t.widths[i]);
    return s + t.tail;
  }
  function level(k, range) {
    if (k < 0) { names.push(name()); return; }
    var p = t.loop[k];
    if (p < 0 || p >= t.params || p === subst) { level(k - 1, range); return; }
    var lo = t.ranges[2 * (range + p)], hi = t.ranges[2 * (range + p) + 1];
    for (var v = lo; v <= hi; ++v) { values[p] = v; level(k - 1, range); }
  }
  for (var s = 0; s < sets; ++s) {
    var range = first + s * t.params;
    if (2 * (range + t.params) > t.ranges.length) return;
    for (var k = 0; k < t.params; ++k) values[k] = t.ranges[2 * (range + k)];
    if (subst >= 0 && subst < t.params && a >= 0) values[subst] = a;
    level(t.params - 1, range);
  }
};

// Every name of the templates of a list of the field map, for the number a.
pbx.listNames = function (templates, a) {
  var names = [];
  for (var t = 0; t < templates.length; ++t) pbx.expand(pbx.templateFromMap(templates[t]), a, names);
  return names;
};

// The part of a name that the fields of one command or record share, and
// the field's number in it: "h009_101sn3" is field 3 of "h009_101sn".
pbx.splitName = function (name) {
  var m = /^(.*n)(\d+)$/.exec(name);
  return m ? {group: m[1], k: parseInt(m[2], 10)} : {group: name, k: 0};
};

// ---- Settings lists -----------------------------------------------------------

// The pages of settings commands: 1 to 15 and 17, and 27 (the settings of one
// extension, whose number is the query).
pbx.isSettingsPage = function (page) {
  return (page >= 1 && page <= 15) || page === 17 || page === 27;
};

// The command number of a name or format ("h" and three digits, or four
// beginning with 9), or ''.
pbx.commandOf = function (name) {
  var m = /^h(9\d{3}|\d{3})/.exec(name);
  return m ? m[1] : '';
};

// A settings list that the settings page shows: every template a command
// field, and at least one field. Null when the list is none of these;
// else {templates, commands (their numbers), blocks (of a paged list, else
// 0)}.
pbx.settingsList = function (page, list) {
  if (!pbx.isSettingsPage(page) || typeof pbxFieldMap === 'undefined') return null;
  var lists = pbxFieldMap[String(page)];
  if (!lists || list < 1 || list > lists.length || !lists[list - 1].shown) return null;
  var templates = lists[list - 1].templates, commands = [], fields = 0;
  for (var t = 0; t < templates.length; ++t) {
    var c = pbx.commandOf(templates[t].format);
    if (!c) return null;
    if (commands.indexOf(c) < 0) commands.push(c);
    if (templates[t].params === 0 || (templates[t].sets > 0 && templates[t].ranges.length > 0)) ++fields;
  }
  if (fields === 0) return null;
  var paged = templates[0].repeat > 1;
  return {templates: templates, commands: commands, blocks: paged ? templates[0].repeat : 0};
};

// ---- The request ------------------------------------------------------------

// The page's query: the text after "?", without "#".
pbx.query = function () {
  return location.search.replace(/^\?/, '');
};

// A whole number from text, or def when it is none or outside lo..hi.
pbx.number = function (text, lo, hi, def) {
  if (!/^\d+$/.test(text)) return def;
  var n = parseInt(text, 10);
  return n >= lo && n <= hi ? n : def;
};

// Loads the page data script KEY.js (a bare number as its query, when
// given) once the page has been read whole, and calls done() or failed().
// Right after this page posted its form, the reply ends with a script that
// loads the page again: this copy then loads nothing, since its request
// would be the one that takes up the post.
pbx.loadData = function (key, query, done, failed) {
  function load() {
    var flag = 'pbx-posted:' + location.pathname + location.search;
    var posted = false;
    try { posted = sessionStorage.getItem(flag) === '1'; sessionStorage.removeItem(flag); } catch (e) {}
    if (posted) {
      pbx.status('送信しました。結果を読み込んでいます…', false);
      // Were the page not sent anew, it reads its data after all.
      setTimeout(function () { pbx.loadData(key, query, done, failed); }, 3000);
      return;
    }
    var s = document.createElement('script');
    s.src = key + '.js' + (query !== '' && query !== null ? '?' + query : '');
    s.onload = function () {
      if (typeof arVals === 'undefined') failed(); else done();
    };
    s.onerror = failed;
    document.getElementsByTagName('head')[0].appendChild(s);
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', load);
  else load();
};

// Marks the post, so that the page sent back with the reply loads nothing,
// and keeps the values posted (of the controls that are not disabled), so
// that the page loaded next can compare them with what was stored.
pbx.markPosted = function (controls) {
  var sent = {};
  if (controls) for (var i = 0; i < controls.length; ++i) if (!controls[i].disabled) sent[controls[i].name] = controls[i].value;
  try {
    sessionStorage.setItem('pbx-posted:' + location.pathname + location.search, '1');
    sessionStorage.setItem(pbx.sentKey(), JSON.stringify({at: Date.now(), values: sent}));
  } catch (e) {}
};

pbx.sentKey = function () {
  return 'pbx-sent:' + location.pathname + location.search;
};

// ---- The page ---------------------------------------------------------------

pbx.el = function (tag, attrs, text) {
  var e = document.createElement(tag);
  if (attrs) for (var a in attrs) if (attrs.hasOwnProperty(a)) e.setAttribute(a, attrs[a]);
  if (text !== undefined && text !== null) e.appendChild(document.createTextNode(text));
  return e;
};

// The line under the title that tells what happened; `kind` true (or
// 'error') for a failure of the page, 'refused' when a post stored less than
// it held.
pbx.status = function (text, kind) {
  var s = document.getElementById('status');
  if (!s) return;
  s.textContent = text;
  s.className = kind === true ? 'error' : kind || '';
};

pbx.dataFailed = function () {
  pbx.status('データを読み込めませんでした。ページを開き直してください。', true);
};

// A selector of the numbers lo..hi (label(n) shows each) that opens the
// page with the chosen number as its query.
pbx.selector = function (holder, caption, lo, hi, current, label, makeQuery) {
  var box = pbx.el('label', null, caption + ' ');
  var sel = pbx.el('select', {id: 'selector'});
  for (var n = lo; n <= hi; ++n) {
    var o = pbx.el('option', {value: String(n)}, label(n));
    if (n === current) o.selected = true;
    sel.appendChild(o);
  }
  sel.onchange = function () { location.search = '?' + makeQuery(parseInt(sel.value, 10)); };
  box.appendChild(sel);
  holder.appendChild(box);
};

// An extension number box that opens the page for another extension.
pbx.extensionPicker = function (holder, current, makeQuery) {
  var box = pbx.el('label', null, '内線番号 ');
  var input = pbx.el('input', {type: 'text', id: 'extension', size: '4', maxlength: '3', value: String(current)});
  var button = pbx.el('button', {type: 'button', id: 'show'}, '表示');
  function open() {
    if (/^\d{3}$/.test(input.value)) location.search = '?' + (makeQuery ? makeQuery(input.value) : input.value);
    else pbx.status('内線番号は 3 桁の数字で入力してください。', true);
  }
  button.onclick = open;
  input.onkeydown = function (e) { if (e.key === 'Enter') open(); };
  box.appendChild(input);
  holder.appendChild(box);
  holder.appendChild(document.createTextNode(' '));
  holder.appendChild(button);
};

// ---- Shift_JIS --------------------------------------------------------------

pbx.sjisChars = null;

// Whether every character of the text can be sent in Shift_JIS.
pbx.sjisEncodable = function (text) {
  if (!pbx.sjisChars) {
    // Every character that a double-byte code stands for, read once by the
    // browser's own Shift_JIS decoder.
    var bytes = [];
    for (var lead = 0x81; lead <= 0xFC; ++lead) {
      if (lead > 0x9F && lead < 0xE0) continue;
      for (var trail = 0x40; trail <= 0xFC; ++trail)
        if (trail !== 0x7F) bytes.push(lead, trail);
    }
    var chars = new TextDecoder('shift_jis').decode(new Uint8Array(bytes));
    pbx.sjisChars = {};
    for (var i = 0; i < chars.length; ++i) {
      var c = chars.charCodeAt(i);
      if (c >= 0x80 && c !== 0xFFFD && (c < 0xE000 || c > 0xF8FF)) pbx.sjisChars[chars.charAt(i)] = true;
    }
  }
  for (var j = 0; j < text.length; ++j) {
    var code = text.charCodeAt(j);
    if (code < 0x20 || code === 0x7F) return false;
    if (code < 0x80 || (code >= 0xFF61 && code <= 0xFF9F)) continue;
    if (!pbx.sjisChars[text.charAt(j)]) return false;
  }
  return true;
};

// The text's length in Shift_JIS bytes: half-width katakana and ASCII one
// byte, every other character two.
pbx.sjisLength = function (text) {
  var n = 0;
  for (var i = 0; i < text.length; ++i) {
    var c = text.charCodeAt(i);
    n += c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 2;
  }
  return n;
};

// A name or reading of at most max bytes: an error text, or '' when it
// may be sent. The stores would turn , " \ < > into blanks.
pbx.checkText = function (what, text, max) {
  if (/[,"\\<>]/.test(text)) return what + 'に , " \\ < > は使えません。';
  if (!pbx.sjisEncodable(text)) return what + 'に使えない文字があります。';
  if (pbx.sjisLength(text) > max)
    return what + 'が長すぎます（全角 ' + (max / 2) + ' 文字、半角 ' + max + ' 文字まで）。';
  return '';
};

// ---- Readings ----------------------------------------------------------------

// A reading holds single-byte characters only: ASCII and half-width
// katakana. Full-width katakana, hiragana, full-width letters, digits and
// signs and the full-width space are turned into that form before a post;
// the pairs come from the browser's own NFKC table.
pbx.halfWidth = null;

pbx.toHalfWidth = function (text) {
  if (!pbx.halfWidth) {
    var map = {};
    for (var c = 0xFF61; c <= 0xFF9F; ++c) {
      var half = String.fromCharCode(c), forms = [half, half + '\uFF9E', half + '\uFF9F'];
      for (var f = 0; f < forms.length; ++f) {
        var full = forms[f].normalize('NFKC');
        if (full.length === 1 && full !== half && !map[full]) map[full] = forms[f];
      }
    }
    pbx.halfWidth = map;
  }
  var out = '';
  for (var i = 0; i < text.length; ++i) {
    var code = text.charCodeAt(i), ch = text.charAt(i);
    if (code >= 0x3041 && code <= 0x3096) ch = String.fromCharCode(code + 0x60);  // hiragana: as katakana
    else if (code >= 0xFF01 && code <= 0xFF5E) ch = String.fromCharCode(code - 0xFEE0);
    else if (code === 0x3000) ch = ' ';
    out += pbx.halfWidth[ch] || ch;
  }
  return out;
};

// A reading of at most max characters (after toHalfWidth): an error text,
// or '' when it may be sent.
pbx.checkReading = function (what, text, max) {
  if (/[,"\\<>]/.test(text)) return what + 'に , " \\ < > は使えません。';
  for (var i = 0; i < text.length; ++i) {
    var c = text.charCodeAt(i);
    if (!((c >= 0x20 && c < 0x7F) || (c >= 0xFF61 && c <= 0xFF9F)))
      return what + 'は半角カナと英数字で入力してください（全角のカナは半角に直して送ります）。使えない文字: ' + text.charAt(i);
  }
  if (text.length > max) return what + 'が長すぎます（半角 ' + max + ' 文字まで、濁点・半濁点も 1 文字）。';
  return '';
};

pbx.checkDigits = function (what, text, max) {
  if (!/^\d*$/.test(text)) return what + 'は数字で入力してください。';
  if (text.length > max) return what + 'は ' + max + ' 桁までです。';
  return '';
};

// ---- Command fields ----------------------------------------------------------

// The layout of the data field that a settings field name sets, from
// pbxCommandFields: {min, max, hex}; null when nothing stores the field (a
// value of the show reply beyond the command's data fields, a single field
// of a command without exactly one data field, a command without data).
pbx.fieldLayout = function (name) {
  if (typeof pbxCommandFields === 'undefined') return null;
  var c = pbxCommandFields[pbx.commandOf(name)], k = pbx.splitName(name).k;
  if (!c) return null;
  var field = k === 0 ? (c.data.length === 1 ? c.data[0] : null) : (k <= c.data.length ? c.data[k - 1] : null);
  return field ? {min: field[0], max: field[1], hex: c.hex === 1, single: k === 0} : null;
};

// The digits of a settings field: an error text, or ''.
pbx.checkFieldDigits = function (label, text, layout) {
  if (!(layout.hex ? /^[0-9A-F]*$/ : /^[0-9]*$/).test(text))
    return label + ': ' + (layout.hex ? '0〜9 と A〜F' : '数字') + 'で入力してください（* # は使えません）。';
  if (text === '' && (layout.single || layout.min > 0)) return label + ': 値を入力してください。';
  if (text.length < layout.min || text.length > layout.max) {
    if (layout.min === layout.max) return label + ': ' + layout.max + ' 桁で入力してください。';
    return label + ': ' + Math.max(layout.min, 1) + '〜' + layout.max + ' 桁で入力してください。';
  }
  return '';
};

// The value of a settings field in the digits that its field takes. A show
// may write a number with more digits than the set takes (command 009 shows
// each byte as "000", its data field takes two digits): such a value is
// shown in the field's digits when it is the same number. One that does not
// fit even so is shown whole; pbx.roomOf then gives the field room for it,
// so that the check, and not the field, refuses a value typed too long.
pbx.roomValue = function (value, layout) {
  var v = value;
  while (v.length > layout.max && v.charAt(0) === '0') v = v.substring(1);
  return v.length <= layout.max ? v : value;
};

// The characters that a settings field takes as it is typed: the digits of
// its data field, or the length of the value it shows when that is longer.
pbx.roomOf = function (value, layout) {
  return Math.max(layout.max, value.length);
};

// Shows a field that nothing stores as read only.
pbx.fix = function (input) {
  input.readOnly = true;
  input.className = 'fixed';
  input.setAttribute('data-fixed', '1');
  input.title = (input.getAttribute('data-label') || '') + '（表示のみ。ここからは変えられません）';
};

// ---- Values that cannot go back unchanged ---------------------------------------

// The values of the data script that the browser cannot show as their bytes
// or would send back as other bytes (arKeep): such an input is marked, and
// is not posted unless the user types it anew.
pbx.isKept = function (index) {
  return typeof arKeep !== 'undefined' && arKeep.indexOf(index) >= 0;
};

pbx.keep = function (input) {
  input.className = 'keep';
  input.setAttribute('data-keep', '1');
  input.title = (input.getAttribute('data-label') || '') +
                '（表示できない文字を含みます。入れ直さない限り、保存された内容のまま残ります）';
};

pbx.keptUntouched = function (input) {
  return input.getAttribute('data-keep') === '1' && !pbx.changed(input);
};

// Before a submit: a group holding a kept input that the user left alone is
// not posted when nothing else of it changed (its controls are disabled);
// when something else changed, the kept input must be typed anew, since
// the row is stored whole. The error text, or ''.
pbx.holdKeptGroups = function (groups) {
  for (var g = 0; g < groups.length; ++g) {
    var kept = groups[g].filter(pbx.keptUntouched);
    if (kept.length === 0) continue;
    var changed = groups[g].some(pbx.changed);
    if (changed) {
      pbx.flag(kept[0], kept[0].title);
      kept[0].focus();
      return kept[0].getAttribute('data-label') + 'は表示できない文字を含むため、この行を変えるときは入れ直してください。';
    }
    for (var i = 0; i < groups[g].length; ++i) groups[g][i].disabled = true;
  }
  return '';
};

// ---- After a post -------------------------------------------------------------

// A post whose page was left before its reply came is forgotten after this
// long, so that a later visit does not take it for its own.
pbx.SENT_LIFETIME_MS = 120000;

// What this page's last post did: the report that follows the data script
// (arPosted, arStored, arRefused, arNotes) when it is this page's, and the
// values posted; null when the page follows no post of its own.
pbx.takeReport = function () {
  var sent = null;
  try {
    var kept = JSON.parse(sessionStorage.getItem(pbx.sentKey()) || 'null');
    sessionStorage.removeItem(pbx.sentKey());
    if (kept && Date.now() - kept.at < pbx.SENT_LIFETIME_MS) sent = kept.values;
  } catch (e) {}
  var own = typeof arPosted !== 'undefined' && arPosted === location.pathname + location.search;
  if (!own && !sent) return null;
  var report = {stored: own ? arStored : null, refused: [], notes: own ? arNotes : [], sent: sent || {}};
  if (own) for (var i = 0; i + 1 < arRefused.length; i += 2) report.refused.push({name: arRefused[i], reason: arRefused[i + 1]});
  return report;
};

// Two values that the page takes as the same: equal texts, or digits of
// the same number (a show may pad what was typed).
pbx.sameValue = function (a, b) {
  return a === b || (/^\d+$/.test(a) && /^\d+$/.test(b) && parseInt(a, 10) === parseInt(b, 10));
};

// The status line once the page shows its data (`shown` says what it
// shows), with what the last post did: every field that was refused, and
// why, or whose stored value differs from the one posted, is marked and
// listed under the status line; "保存しました" only when everything posted
// was stored, with the count of what the program says it stored. `controls` are the page's form controls; `shownAs(control,
// posted, sent)`, when given, says whether the page shows a posted value as
// the control now shows it (a page may show a stored value in another
// form); `sent` holds every posted value by name.
pbx.showReport = function (controls, shown, shownAs) {
  var report = pbx.takeReport();
  var list = document.getElementById('report');
  if (list) list.parentNode.removeChild(list);
  if (!report) {
    pbx.status(shown, false);
    return;
  }
  var byName = {}, problems = [], refusedNames = {};
  for (var i = 0; i < controls.length; ++i) byName[controls[i].name] = controls[i];
  function controlsOf(name) {
    if (byName[name]) return [byName[name]];
    return controls.filter(function (c) { return c.name.length === name.length + 1 && c.name.indexOf(name) === 0; });
  }
  function problem(control, name, text) {
    if (control) pbx.flag(control, text);
    problems.push({text: (control ? control.getAttribute('data-label') : name) + ': ' + text, note: false});
  }
  for (var r = 0; r < report.refused.length; ++r) {
    var of = controlsOf(report.refused[r].name);
    for (var k = 0; k < of.length; ++k) refusedNames[of[k].name] = true;
    problem(of[0] || null, report.refused[r].name, report.refused[r].reason);
  }
  for (var name in report.sent) {
    if (!report.sent.hasOwnProperty(name) || refusedNames[name] || !byName[name]) continue;
    if (!pbx.sameValue(report.sent[name], byName[name].value) &&
        !(shownAs && shownAs(byName[name], report.sent[name], report.sent)))
      problem(byName[name], name, '入力した「' + report.sent[name] + '」とは違う値が保存されています（今の値を表示しています）。');
  }
  for (var n = 0; n < report.notes.length; ++n) problems.push({text: report.notes[n], note: true});
  var refusals = problems.filter(function (p) { return !p.note; }).length;
  if (refusals > 0) {
    pbx.status('保存されなかった項目が ' + refusals + ' 件あります（赤い欄。理由は下と欄の説明に）。' + shown, 'refused');
  } else if (!report.stored) {
    // Without the program's report the page cannot tell how much it stored.
    pbx.status('保存しました。' + shown, false);
  } else if (report.stored.length === 0) {
    pbx.status('変更はありませんでした。' + shown, false);
  } else {
    // What the program stored: the commands and keys, and the rows that the
    // post changed (the speed-dial page posts its whole block).
    pbx.status('保存しました（' + report.stored.length + ' 件）。' + shown, false);
  }
  if (problems.length === 0) return;
  list = pbx.el('ul', {id: 'report'});
  for (var p = 0; p < problems.length; ++p)
    list.appendChild(pbx.el('li', problems[p].note ? {'class': 'note'} : null, problems[p].text));
  var status = document.getElementById('status');
  status.parentNode.insertBefore(list, status.nextSibling);
};

// ---- Posting ------------------------------------------------------------------

// Whether the user changed a control: a text input's value, a select's
// choice.
pbx.changed = function (control) {
  if (control.tagName === 'SELECT') {
    for (var i = 0; i < control.options.length; ++i)
      if (control.options[i].defaultSelected) return control.options[i].value !== control.value;
    return false;
  }
  return control.value !== control.defaultValue;
};

// Marks an input invalid with its message (or clears it).
pbx.flag = function (input, message) {
  input.title = message || input.getAttribute('data-label') || '';
  input.className = message ? 'bad' : input.getAttribute('data-keep') === '1' ? 'keep' :
                    input.getAttribute('data-fixed') === '1' ? 'fixed' : '';
};

// Runs check(input) for each input, flags the bad ones and puts the first
// message in the status line; true when all are good.
pbx.checkAll = function (inputs, check) {
  var first = '';
  for (var i = 0; i < inputs.length; ++i) {
    var message = check(inputs[i]);
    pbx.flag(inputs[i], message);
    if (message && !first) {
      first = message;
      inputs[i].focus();
    }
  }
  if (first) pbx.status(first, true);
  return !first;
};

// Before a submit: the groups none of whose inputs changed are not posted
// (their inputs are disabled); returns how many groups go.
pbx.keepChangedGroups = function (groups) {
  var sent = 0;
  for (var g = 0; g < groups.length; ++g) {
    var changed = false, inputs = groups[g];
    for (var i = 0; i < inputs.length; ++i)
      if (pbx.changed(inputs[i])) changed = true;
    for (var j = 0; j < inputs.length; ++j) inputs[j].disabled = !changed;
    if (changed) ++sent;
  }
  return sent;
};

// The submit of a form whose groups are posted only when changed: true
// when something goes, else the inputs are given back and the page says
// there is nothing to send.
pbx.sendChanged = function (groups, inputs) {
  if (pbx.keepChangedGroups(groups) === 0) {
    for (var i = 0; i < inputs.length; ++i) inputs[i].disabled = false;
    pbx.status('変更はありません。', false);
    return false;
  }
  return true;
};

// Whether the data script holds one value a field name (and, when given,
// the count the page expects); else the page says so and shows nothing.
pbx.valuesMatch = function (names, expected) {
  if (names.length === arVals.length && (expected === undefined || names.length === expected)) return true;
  pbx.status('データの数が合いません（項目 ' + names.length + '、値 ' + arVals.length + '）。', true);
  return false;
};

// A single command field is applied only when the next posted field's name
// does not begin with its name (of two fields of one name, the later one
// counts): "h9141_1" right before "h9141_10" would be lost. Such a pair
// changes places, row and all, before the form goes.
pbx.orderPosted = function (inputs) {
  for (var pass = 0; pass < inputs.length; ++pass) {
    var posted = inputs.filter(function (i) { return !i.disabled; }), moved = false;
    for (var j = 0; j + 1 < posted.length && !moved; ++j) {
      var a = posted[j], b = posted[j + 1];
      if (a.name.charAt(0) !== 'h' || pbx.splitName(a.name).k !== 0 || b.name.indexOf(a.name) !== 0) continue;
      var rowA = a.parentNode.parentNode, rowB = b.parentNode.parentNode;
      if (rowA === rowB) return;
      rowA.parentNode.insertBefore(rowB, rowA);
      moved = true;
    }
    if (!moved) return;
  }
};

// A text input of a form field, named by its label.
pbx.input = function (name, value, label, size, maxlength) {
  var attrs = {type: 'text', name: name, value: value, size: String(size), 'data-label': label, title: label};
  if (maxlength) attrs.maxlength = String(maxlength);
  return pbx.el('input', attrs);
};

// The page's form around the table, posting to the page itself in
// Shift_JIS, put into #editor. On submit, prepare(input) may first turn an
// input's value into the form the program stores (readings), check(input)
// gives each input's error text ('' when good); then the groups of
// controls go: every group (postAll), or only those with a changed control;
// a group with a kept value that the user left alone goes as said at
// holdKeptGroups.
pbx.editForm = function (table, inputs, groups, check, caption, options) {
  options = options || {};
  var form = pbx.el('form', {method: 'POST', 'accept-charset': 'Shift_JIS', id: 'editform'});
  form.appendChild(table);
  var p = pbx.el('p', {'class': 'buttons'});
  p.appendChild(pbx.el('input', {type: 'submit', value: caption, id: 'send'}));
  p.appendChild(document.createTextNode(' '));
  p.appendChild(pbx.el('input', {type: 'reset', value: '元に戻す'}));
  form.appendChild(p);
  var controls = [];
  for (var g = 0; g < groups.length; ++g) {
    controls = controls.concat(groups[g]);
    for (var c = 0; c < groups[g].length; ++c) groups[g][c].pbxGroup = groups[g];
  }
  form.onsubmit = function () {
    var i;
    for (i = 0; i < controls.length; ++i) controls[i].disabled = false;
    if (options.prepare) for (i = 0; i < inputs.length; ++i) options.prepare(inputs[i]);
    // What the user left alone goes as it is, or not at all: it is not checked.
    if (!pbx.checkAll(inputs, function (input) {
      if (pbx.keptUntouched(input) || input.readOnly || !(input.pbxGroup || [input]).some(pbx.changed)) return '';
      return check(input);
    })) return false;
    var held = pbx.holdKeptGroups(groups);
    if (held) {
      for (i = 0; i < controls.length; ++i) controls[i].disabled = false;
      pbx.status(held, true);
      return false;
    }
    if (!options.postAll && !pbx.sendChanged(groups.filter(function (g) { return !g[0].disabled; }), controls))
      return false;
    if (controls.filter(function (c) { return !c.disabled; }).length === 0) {
      for (i = 0; i < controls.length; ++i) controls[i].disabled = false;
      pbx.status('変更はありません。', false);
      return false;
    }
    pbx.orderPosted(inputs);
    pbx.markPosted(controls);
    return true;
  };
  document.getElementById('editor').appendChild(form);
  return controls;
};
