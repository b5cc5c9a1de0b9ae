#!/usr/bin/env python3
"""The designer as a screen reader sees it, over an AT-SPI bus.

Runs the built designer on the sample menu (with a home folder of its own),
walks its main window and its skin browser through pyatspi, and follows the
focus as keys move it. Needs a display and a session bus:
  xvfb-run -a dbus-run-session -- python3 screen_reader_test.py <bin folder> <sample.tws>
"""
import datetime
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi
from gi.repository import GLib

BIN_DIR = SAMPLE = None
TIMEOUT = 60.0  # seconds for any one condition; a loaded machine is slow


def pump(seconds=0.0):
    """Lets the bus deliver what it has (events, replies)."""
    end = time.monotonic() + seconds
    ctx = GLib.MainContext.default()
    while True:
        while ctx.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def wait_for(what, condition):
    end = time.monotonic() + TIMEOUT
    while time.monotonic() < end:
        pump()
        try:
            found = condition()
        except Exception:  # objects come and go while the designer works
            found = None
        if found:
            return found
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def walk(node, depth=0):
    yield node
    if depth > 40:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def role(node):
    return node.getRoleName()


def find(root, role_name, name=None):
    for node in walk(root):
        if role(node) == role_name and (name is None or node.name == name):
            return node
    return None


def has(node, state):
    return node.getState().contains(state)


def press(key):
    pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_SYM)


def press_alt(key):
    pyatspi.Registry.generateKeyboardEvent(0xffe9, None, pyatspi.KEY_PRESS)  # Alt_L
    press(key)
    pyatspi.Registry.generateKeyboardEvent(0xffe9, None, pyatspi.KEY_RELEASE)


def attributes(node):
    return dict(a.split(":", 1) for a in node.getAttributes())


def node_parent(node):
    """The item a tree item hangs on, as readers count levels."""
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_NODE_CHILD_OF:
            return relation.getTarget(0)
    return None


class Designer:
    def __init__(self, older_schemes=()):
        """older_schemes: (file name, copied file) of the schemes that an older
        installation holds; the designer offers to import them at start."""
        self.work = tempfile.mkdtemp(prefix="screen-reader-")
        home = os.path.join(self.work, "home")
        os.mkdir(home)
        data = os.path.join(home, ".local", "share")
        if older_schemes:
            schemes = os.path.join(data, "Quandor", "Tarnwick", "Legacy", "Schemes")
            os.makedirs(schemes)
            for name, source in older_schemes:
                shutil.copyfile(source, os.path.join(schemes, name))
        document = os.path.join(self.work, "menu.tws")
        shutil.copyfile(SAMPLE, document)
        ini = os.path.join(self.work, "handover.ini")
        with open(ini, "w", newline="") as f:
            f.write("[Output]\r\nOutputDir=%s\r\nOutputName=menu.htm\r\n" % os.path.join(self.work, "site"))
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=data, GSETTINGS_BACKEND="memory", GTK_THEME="Adwaita",
                   GDK_DPI_SCALE="1")
        env.pop("NO_AT_BRIDGE", None)
        self.log = open(os.path.join(self.work, "designer.log"), "w")
        self.process = subprocess.Popen([os.path.join(BIN_DIR, "Velliard"), "--ini=" + ini, document],
                                        cwd=self.work, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.app = wait_for("the designer on the bus", self._app)

    def _app(self):
        if self.process.poll() is not None:
            raise SystemExit("the designer ended early (%s)" % self.process.returncode)
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def frame(self, title_part):
        def found():
            for i in range(self.app.childCount):
                f = self.app.getChildAtIndex(i)
                if f is not None and title_part in (f.name or "") and has(f, pyatspi.STATE_SHOWING):
                    return f
            return None
        try:
            return wait_for("a window named " + title_part, found)
        except AssertionError:
            names = [self.app.getChildAtIndex(i).name for i in range(self.app.childCount)]
            raise AssertionError("no window named %s among %s" % (title_part, names))

    def close(self):
        self.process.kill()
        self.process.wait()
        self.log.close()
        with open(os.path.join(self.work, "designer.log")) as log:
            sys.stderr.write(log.read()[-3000:])
        shutil.rmtree(self.work, ignore_errors=True)


def older_schemes(count=2):
    """Shipped schemes under names the gallery lacks, as an older
    installation holds them."""
    shipped = sorted(f for f in os.listdir(os.path.join(BIN_DIR, "Schemes")) if f.endswith(".kvs"))[:count]
    names = ["Dusk.kvs", "Dawn.kvs"] + ["Dusk %d.kvs" % i for i in range(3, count + 1)]
    return [(new, os.path.join(BIN_DIR, "Schemes", old)) for new, old in zip(names, shipped)]


class ScreenReader(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.designer = Designer()
        cls.focus_events = []
        pyatspi.Registry.registerEventListener(cls._on_focus, "object:state-changed:focused")
        cls.main = cls.designer.frame("menu.tws")
        wait_for("the structure tree's items", lambda: find(cls.main, "tree item"))

    @classmethod
    def tearDownClass(cls):
        pyatspi.Registry.deregisterEventListener(cls._on_focus, "object:state-changed:focused")
        cls.designer.close()

    @classmethod
    def _on_focus(cls, event):
        if event.detail1 == 1:
            cls.focus_events.append((role(event.source), event.source.name))

    def focused(self, root):
        for node in walk(root):
            if has(node, pyatspi.STATE_FOCUSED) and role(node) not in ("frame", "panel", "filler"):
                return node
        return None

    def focus_first_item(self):
        """Gives the structure tree's first item the focus; the tree and the item."""
        tree = find(self.main, "tree table")
        first = find(tree, "tree item")
        wait_for("the main window active", lambda: has(self.main, pyatspi.STATE_ACTIVE))
        first.queryComponent().grabFocus()
        wait_for("the first item focused", lambda: has(first, pyatspi.STATE_FOCUSED))
        return tree, first

    def test_main_window_shows_its_controls_with_roles_and_names(self):
        tabs = find(self.main, "page tab list")
        self.assertIsNotNone(tabs)
        self.assertEqual([tabs.getChildAtIndex(i).name for i in range(tabs.childCount)],
                         ["Structure", "Appearance", "Help"])
        self.assertTrue(has(tabs.getChildAtIndex(0), pyatspi.STATE_SELECTED))
        for name in ("Insert item", "Remove item", "Done", "Cancel"):
            with self.subTest(button=name):
                button = find(self.main, "push button", name)
                self.assertIsNotNone(button)
                self.assertEqual(button.queryAction().getName(0), "click")
                extents = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                self.assertGreater(extents.width, 0)
        tree = find(self.main, "tree table")
        items = [n for n in walk(tree) if role(n) == "tree item"]
        self.assertGreater(len(items), 2)
        # No named panel between the frame and its views repeats the frame's
        # name whenever the focus comes in.
        up, panels = tree.parent, []
        while up is not None and role(up) != "frame":
            if role(up) == "panel" and up.name:
                panels.append(up.name)
            up = up.parent
        self.assertEqual(panels, [])
        # Each level ends with the empty slot where a new item goes, read
        # as it is drawn; each item says where it stands in its level.
        names = [n.name for n in items]
        for name in ("Sample folder 1", "Sample folder 2"):
            self.assertIn(name, names)
        top = [(n.name, dict(a.split(":", 1) for a in n.getAttributes())) for n in items]
        top = [(name, a) for name, a in top if a.get("level") == "1"]
        self.assertEqual(top[-1][0], "type here")
        self.assertEqual([a.get("posinset") for _, a in top], [str(i + 1) for i in range(len(top))])
        self.assertEqual({a.get("setsize") for _, a in top}, {str(len(top))})
        self.assertEqual(sum(has(n, pyatspi.STATE_SELECTED) for n in items), 1)
        # Levels and folders as drawn: an item hangs on the item above it (a
        # top item on the tree), one level deeper; a folder whose items are
        # listed is open, one whose items are not is closed.
        for n in items:
            with self.subTest(item=n.name):
                up = node_parent(n)
                self.assertIsNotNone(up)
                level = int(attributes(n)["level"])
                if role(up) == "tree item":
                    self.assertEqual(level, int(attributes(up)["level"]) + 1)
                else:
                    self.assertEqual((role(up), level), ("tree table", 1))
                listed = [c for c in (n.getChildAtIndex(i) for i in range(n.childCount))
                          if role(c) == "tree item" and c.name != "type here"]
                if has(n, pyatspi.STATE_EXPANDABLE):
                    self.assertEqual(has(n, pyatspi.STATE_EXPANDED), bool(listed))
        # The grid: a row per option carries its name and value; the value
        # cell holds the text a reader reads and can write.
        caption = find(self.main, "table row", "Caption")
        self.assertIsNotNone(caption)
        self.assertEqual((role(caption.parent), caption.parent.name), ("table", "Item properties"))
        value = caption.getChildAtIndex(1)
        self.assertEqual(role(value), "table cell")
        self.assertTrue(has(value, pyatspi.STATE_EDITABLE))
        selected = [n for n in items if has(n, pyatspi.STATE_SELECTED)][0]
        self.assertEqual(value.queryText().getText(0, -1), selected.name)
        self.assertEqual(caption.description, selected.name)

    def test_focus_follows_the_arrow_keys_and_tab(self):
        tree, first = self.focus_first_item()
        start = first.name
        del self.focus_events[:]
        press(0xff54)  # Down
        moved = wait_for("the focus on another item",
                         lambda: [e for e in self.focus_events if e[0] == "tree item" and e[1] != start])
        now = self.focused(tree)
        self.assertEqual(moved[-1], ("tree item", now.name))
        self.assertTrue(has(now, pyatspi.STATE_SELECTED))
        # The grid follows the current item; Tab moves there and the
        # selected row is what is spoken.
        del self.focus_events[:]
        press(0xff09)  # Tab
        row = wait_for("a grid row focused", lambda: [e for e in self.focus_events if e[0] == "table row"])
        self.assertTrue(row[-1][1])
        del self.focus_events[:]
        press(0xff54)  # Down
        wait_for("the next row focused", lambda: [e for e in self.focus_events
                                                  if e[0] == "table row" and e[1] != row[-1][1]])

    def test_an_edit_field_tells_what_is_typed_and_where_its_caret_goes(self):
        events = []

        def heard(event):
            events.append((event.type, event.detail1, event.any_data if "text-changed" in event.type else None))

        pyatspi.Registry.registerEventListener(heard, "object:text-changed:insert", "object:text-caret-moved")
        try:
            _, first = self.focus_first_item()
            caption = first.name
            press(0xffbf)  # F2: the caption's editor
            entry = wait_for("the caption's editor focused",
                             lambda: [n for n in walk(self.main) if role(n) == "entry" and has(n, pyatspi.STATE_FOCUSED)])[0]
            self.assertEqual(entry.name, "Caption")
            press(0xff57)  # End
            del events[:]
            for key in "xy":
                press(ord(key))
            wait_for("both letters heard", lambda: "".join(e[2] for e in events if e[2]) == "xy")
            wait_for("the caret after them", lambda: ("object:text-caret-moved", len(caption) + 2, None) in events)
            text = entry.queryText()
            self.assertEqual(text.getText(0, -1), caption + "xy")
            self.assertEqual(text.caretOffset, len(caption) + 2)
            del events[:]
            press(0xff51)  # Left
            wait_for("the caret heard one back",
                     lambda: ("object:text-caret-moved", len(caption) + 1, None) in events)
            self.assertEqual(entry.queryText().caretOffset, len(caption) + 1)
        finally:
            pyatspi.Registry.deregisterEventListener(heard, "object:text-changed:insert", "object:text-caret-moved")
            # The caption as it was, for the other tests.
            press(0xff57)  # End
            press(0xff08)  # BackSpace
            press(0xff08)
            press(0xff1b)  # Escape
            wait_for("the caption back", lambda: find(self.main, "tree item", caption) is not None)

    def test_skin_browser_shows_its_cells_named_by_skin(self):
        find(self.main, "page tab", "Appearance").queryAction().doAction(0)
        choose = wait_for("the choose skin button",
                          lambda: (lambda b: b if b is not None and has(b, pyatspi.STATE_SHOWING) else None)(
                              find(self.main, "push button", "Choose skin\u2026")))
        choose.queryAction().doAction(0)
        browser = self.designer.frame("Skins")
        cells = wait_for("the gallery's cells", lambda: [n for n in walk(browser) if role(n) == "table cell"])
        names = [c.name for c in cells]
        self.assertTrue(all(names), names)
        self.assertEqual(len(set(names)), len(names))
        # A cell is read by its skin, with its favourite mark and its place,
        # and holds no part a reader would read in its place; the grid is a
        # table named for what it holds, of rows and columns.
        table = cells[0].parent
        self.assertEqual((role(table), table.name), ("table", "Skins"))
        grid = table.queryTable()
        self.assertEqual(grid.nRows, -(-len(cells) // grid.nColumns))
        self.assertEqual(grid.getAccessibleAt(0, 1), cells[1])
        for i, cell in enumerate(cells):
            with self.subTest(cell=cell.name):
                self.assertEqual(cell.childCount, 0)
                self.assertTrue(cell.description.endswith("%d of %d" % (i + 1, len(cells))), cell.description)
                self.assertEqual(has(cell, pyatspi.STATE_CHECKED), cell.description.startswith("Favorite"))
        # The pager says where it stands, as a number in a range.
        pager = [n for n in walk(browser) if role(n) == "panel" and (n.name or "").startswith("Page ")][0]
        value = pager.queryValue()
        self.assertEqual(pager.name, "Page %d of %d" % (value.currentValue, value.maximumValue))
        for name in ("Use skin", "Close", "Search"):
            with self.subTest(button=name):
                self.assertIsNotNone(find(browser, "push button", name))
        self.assertIsNotNone(find(browser, "entry"))
        # A cell's action selects it, and the reader hears the new cell.
        wait_for("the browser active", lambda: has(browser, pyatspi.STATE_ACTIVE))
        cells[0].queryComponent().grabFocus()
        wait_for("the first cell focused", lambda: has(cells[0], pyatspi.STATE_FOCUSED))
        del self.focus_events[:]
        cells[1].queryAction().doAction(0)
        wait_for("the second cell spoken", lambda: ("table cell", names[1]) in self.focus_events)
        self.assertTrue(has(cells[1], pyatspi.STATE_SELECTED))
        self.assertFalse(has(cells[0], pyatspi.STATE_FOCUSED))
        # The arrow keys move the spoken cell too.
        press(0xff53)  # Right
        wait_for("the third cell spoken", lambda: ("table cell", names[2]) in self.focus_events)
        find(browser, "push button", "Close").queryAction().doAction(0)


class SkinUpdateReader(unittest.TestCase):
    """The skin update window, which offers an older installation's schemes
    at start, as a screen reader sees it."""

    # Enough skins that the import is seen going on.
    SCHEMES = 6

    def setUp(self):
        self.designer = Designer(older_schemes=older_schemes(self.SCHEMES))

    def tearDown(self):
        self.designer.close()

    def test_the_offer_shows_its_buttons_and_the_import_its_progress(self):
        update = self.designer.frame("Skin update")
        buttons = wait_for("the offer's buttons", lambda: [n for n in walk(update) if role(n) == "push button"])
        self.assertEqual([b.name for b in buttons], ["Import", "Later"])
        for button in buttons:
            with self.subTest(button=button.name):
                self.assertEqual(button.queryAction().getName(0), "click")
                self.assertTrue(has(button, pyatspi.STATE_FOCUSABLE))
        # The window comes with the keyboard on its first button.
        wait_for("the first button focused", lambda: has(buttons[0], pyatspi.STATE_FOCUSED))
        # Importing, the keyboard is on Cancel, and the bar tells what is
        # imported and how far it got: a count in its range, once known.
        buttons[0].queryAction().doAction(0)
        cancel = wait_for("Cancel focused", lambda: (lambda b: b if b is not None and has(b, pyatspi.STATE_FOCUSED)
                                                     else None)(find(update, "push button", "Cancel")))
        # Read again should an object go while the walk is under way.
        fields = wait_for("the import's fields", lambda: [role(n) for n in walk(update)
                                                          if role(n) in ("entry", "progress bar")])
        self.assertEqual(fields, ["progress bar"])
        # The bar and its value are read together: the bar's object may be
        # replaced between two reads while the import goes on.
        def progress():
            bar = find(update, "progress bar")
            if not bar.name.startswith("Importing "):
                return None
            value = bar.queryValue()
            return bar, (value.minimumValue, value.maximumValue, value.currentValue)

        bar, (low, high, current) = wait_for("the first skin's progress", progress)
        self.assertFalse(has(bar, pyatspi.STATE_FOCUSABLE) or has(bar, pyatspi.STATE_EDITABLE))
        self.assertEqual((low, high), (0, self.SCHEMES))
        self.assertIn(current, range(1, self.SCHEMES + 1))
        cancel.queryAction().doAction(0)
        wait_for("the import cancelled", lambda: not has(update, pyatspi.STATE_SHOWING))


ORCA = shutil.which("orca")


@unittest.skipUnless(ORCA, "no Orca on this machine")
class OrcaSpeech(unittest.TestCase):
    """What Orca says as the keyboard alone moves the focus through the main
    window and the skin browser: the role and the name of where the focus
    went, on nearly every move."""

    # Keys of a walk ("alt+" a letter: with Alt); what each move reached is
    # read from the focus events, what was said from Orca's debug output.
    # Each key waits a while for Orca, so the walk goes in two tests: the
    # structure tab, then the appearance tab and the skin browser.
    STRUCTURE_WALK = ["Tab"] * 12 + ["Down", "Down", "Up", "Right", "Tab", "Down", "Down"]
    APPEARANCE_WALK = (["alt+a"] + ["Tab"] * 6 + ["alt+u", "alt+a", "alt+k"] + ["Right", "Right", "Down"]
                       + ["Tab"] * 8 + ["Right", "Escape"])
    KEYSYMS = {"Tab": 0xff09, "shift+Tab": 0xfe20, "Up": 0xff52, "Down": 0xff54, "Right": 0xff53,
               "Escape": 0xff1b, "Return": 0xff0d}
    # Orca reads an item among its siblings by its name and state alone.
    ITEMS = {"tree item", "table cell", "table row", "list item"}

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="orca-")
        self.debug = os.path.join(self.work, "orca.out")
        prefs = os.path.join(self.work, "prefs")
        os.mkdir(prefs)
        # Speech goes to no synthesiser (one without a sound card can stall
        # Orca); Orca still writes what it would say.
        env = dict(os.environ, HOME=self.work, GSETTINGS_BACKEND="memory",
                   SPEECHD_ADDRESS="unix_socket:" + os.path.join(self.work, "no-speech"))
        env.pop("NO_AT_BRIDGE", None)
        # Orca runs once per user. Not "--replace": that would kill the
        # screen reader of the person running the tests, or another run's.
        self.orca = subprocess.Popen([ORCA, "-u", prefs, "--debug-file", self.debug], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("Orca started", lambda: self.orca.poll() is not None
                 or os.path.exists(self.debug) and os.path.getsize(self.debug) > 0)
        pump(6)  # and listening
        if self.orca.poll() is not None:
            self.orca = None
            shutil.rmtree(self.work, ignore_errors=True)
            self.skipTest("Orca ended as it started: another Orca runs for this user, or it cannot run here")
        self.moves = []
        pyatspi.Registry.registerEventListener(self._on_focus, "object:state-changed:focused")
        self.designer = None

    def tearDown(self):
        pyatspi.Registry.deregisterEventListener(self._on_focus, "object:state-changed:focused")
        if self.designer is not None:
            self.designer.close()
        self.orca.kill()
        self.orca.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def _on_focus(self, event):
        if event.detail1 == 1:
            self.moves.append((role(event.source), event.source.name or ""))

    def speech(self):
        """What Orca said, as (time of day in seconds, text); it writes its
        debug output in blocks, so it is read once Orca has ended."""
        self.orca.terminate()
        try:
            self.orca.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.orca.kill()
        out = []
        with open(self.debug, errors="replace") as f:
            for line in f:
                m = re.match(r"(\d+):(\d+):(\d+\.\d+) - SPEECH OUTPUT: '(.*)'", line)
                if m:
                    out.append((int(m[1]) * 3600 + int(m[2]) * 60 + float(m[3]), m[4].lower()))
        return out

    def assert_walk_is_read(self, walk, least_moves):
        """Presses the keys of `walk`; Orca must have said the role and the
        name of where the focus went on all but one move in each ten begun
        (a walk of 17 moves may miss two, as its half of a longer walk could)."""
        moves = []  # (time the key went, where the focus went)
        for key in walk:
            now = datetime.datetime.now()
            del self.moves[:]
            if key.startswith("alt+"):
                press_alt(ord(key[-1]))
            else:
                press(self.KEYSYMS[key])
            pump(2.5)
            if self.moves:
                moves.append((now.hour * 3600 + now.minute * 60 + now.second + now.microsecond / 1e6, key,
                              self.moves[-1]))
        # Orca writes its output in blocks: a few more moves push the walk's
        # out before it ends.
        for _ in range(3):
            press(self.KEYSYMS["Tab"])
            pump(2)
        said = self.speech()
        # Orca running says something on every focus move; not a word means
        # it never got past its start (seen on a machine loaded far beyond
        # its processors), and there is nothing to judge.
        if not said and len(moves) > least_moves:
            self.skipTest("Orca said nothing at all: it did not get going on this machine")
        heard, misses = 0, []
        for i, (at, key, (kind, name)) in enumerate(moves):
            until = moves[i + 1][0] if i + 1 < len(moves) else float("inf")
            speech = " ".join(text for when, text in said if at <= when < until)
            if name and name.lower() in speech and (kind in self.ITEMS or kind in speech):
                heard += 1
            else:
                misses.append("%s -> %s %r: %r" % (key, kind, name, speech))
        sys.stderr.write("Orca read role and name on %d of %d focus moves (%d utterances)\n%s\n"
                         % (heard, len(moves), len(said), "\n".join(misses)))
        self.assertGreater(len(moves), least_moves)
        self.assertGreaterEqual(heard, len(moves) - math.ceil(len(moves) / 10), "\n".join(misses))

    def start_designer(self):
        self.designer = Designer()
        main = self.designer.frame("menu.tws")
        wait_for("the structure tree's items", lambda: find(main, "tree item"))
        pump(2)

    def test_focus_moves_are_read_with_role_and_name(self):
        self.start_designer()
        self.assert_walk_is_read(self.STRUCTURE_WALK, 9)

    def test_focus_moves_through_the_skins_are_read_with_role_and_name(self):
        self.start_designer()
        self.assert_walk_is_read(self.APPEARANCE_WALK, 11)

    def test_the_skin_update_window_is_read_as_the_keys_go_through_it(self):
        # Tab and Shift+Tab go round its buttons; Enter imports, which puts
        # the keyboard on Cancel; Escape cancels, and the reader follows the
        # keyboard back to the main window.
        self.designer = Designer(older_schemes=older_schemes())
        update = self.designer.frame("Skin update")
        wait_for("the offer's buttons", lambda: find(update, "push button"))
        wait_for("the update window active", lambda: has(update, pyatspi.STATE_ACTIVE))
        pump(2)
        self.assert_walk_is_read(["Tab"] * 6 + ["shift+Tab"] * 4 + ["Tab"] * 2 + ["Return", "Escape"], 11)

if __name__ == "__main__":
    BIN_DIR, SAMPLE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
