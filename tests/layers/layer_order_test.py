#!/usr/bin/env python3
"""Tests of layer_order.py on small trees and symbol tables of their own
(tests/layers/CMakeLists.txt runs them as the test Layers.OrderCheck)."""

import pathlib
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import layer_order  # noqa: E402


class IncludesTest(unittest.TestCase):
    def problems(self, files):
        """The include problems of a tree made of {path: text}."""
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                target = pathlib.Path(root, path)
                target.parent.mkdir(parents=True, exist_ok=True)
                target.write_text(text, encoding="utf-8")
            for folder in [*layer_order.STANDS_ON, "tests"]:
                pathlib.Path(root, folder).mkdir(exist_ok=True)
            return layer_order.check_includes(pathlib.Path(root))

    def test_what_a_test_may_include(self):
        allowed = "\n".join(
            f'#include "{name}"'
            for name in [
                "engine/console.h",
                "platform/ascii.h",
                "testing/fake_message_box.h",
                "tests/support/image_fixture.h",
                "tests/texts.h",
                "tests/engine/steps.h",
                "local.h",
            ]
        )
        self.assertEqual(self.problems({"tests/engine/a_test.cpp": allowed}), [])

    def test_each_use_against_the_order_is_named_with_its_file_and_line(self):
        cases = [
            ("tests/engine/a_test.cpp", '#include "handlers/slots_00.h"',
             "tests/engine/a_test.cpp:2: tests/engine/ (the tests of engine/) includes handlers/"),
            ("tests/platform/a_test.cpp", '#include "app/texts.h"',
             "tests/platform/a_test.cpp:2: tests/platform/ (the tests of platform/) includes app/"),
            ("tests/gui/a_test.cpp", '#include "testing/process_state.h"\n#include "tests/tools/probe.h"',
             "tests/gui/a_test.cpp:3: tests/gui/ includes tests/tools/probe.h, a file of other tests"),
            ("tests/text_tables/a_test.cpp", '#include "engine/console.h"',
             "tests/text_tables/a_test.cpp:2: tests/text_tables/ (the tests of platform/) includes engine/"),
            ("engine/a.cpp", '#  include "phonebook/speed_dial.h"', "engine/a.cpp:2: engine/ includes phonebook/"),
            ("testing/a.h", '#include "tests/support/image_fixture.h"', "testing/a.h:2: testing/ includes tests/"),
        ]
        for path, include, problem in cases:
            with self.subTest(path=path):
                self.assertEqual(self.problems({path: f"// {path}\n{include}\n"}), [problem])

    def test_a_folder_of_tests_without_a_place_is_refused_once_it_holds_sources(self):
        self.assertEqual(self.problems({"tests/browser/page_test.py": "import x\n"}), [])
        self.assertEqual(
            self.problems({"tests/extra/a_test.cpp": '#include "engine/console.h"\n'}),
            ["tests/extra/ holds sources but has no place in TEST_PLACES"],
        )


class SymbolsTest(unittest.TestCase):
    def test_only_the_plug_in_point_itself_is_taken_from_above(self):
        blocks = layer_order.linker_name("RegisteredHandlerBlocks")
        self.assertEqual(blocks, "_Z23RegisteredHandlerBlocksv")
        near = "_Z28RegisteredHandlerBlocksCountv"
        symbols = {
            "pbx_engine": ({"_Z4Stepv"}, {blocks, near, "_Z4Readv"}),
            "pbx_handlers": ({blocks, near}, {"_Z4Stepv"}),
            "pbx_phonebook": ({"_Z4Readv"}, set()),
        }
        self.assertEqual(
            layer_order.symbol_problems(symbols),
            [
                f"pbx_engine (engine/) uses {near} of pbx_handlers (handlers/)",
                "pbx_engine (engine/) uses _Z4Readv of pbx_phonebook (phonebook/)",
            ],
        )


class LinksTest(unittest.TestCase):
    def test_each_library_of_the_build_has_its_place_and_each_place_its_library(self):
        every = [f"{target}=" for target in layer_order.TARGET_FOLDER]
        cases = [
            (every + ["pbx_app_extra=pbx_app"], "pbx_app_extra: a library that has no place in TARGET_FOLDER"),
            (every[1:], f"no link line of {every[0][:-1]}"),
        ]
        for lines, message in cases:
            with self.subTest(message=message), tempfile.TemporaryDirectory() as root:
                links = pathlib.Path(root, "links.txt")
                links.write_text("\n".join(lines) + "\n", encoding="utf-8")
                with self.assertRaises(SystemExit) as refused:
                    layer_order.read_links(links)
                self.assertIn(message, str(refused.exception.code))


if __name__ == "__main__":
    unittest.main()
