"""The JSON Schemas installed with the programs (schemas/) against what the real binaries print
on a private desktop with the widget factory: uiprobe's snapshot, empty and error documents,
and deskhand's answers to every action. The request schema and deskhand's decoder must agree
line by line: a request the schema rejects is answered "invalid JSON", and only such a one.

    /usr/bin/python3 json_schema_test.py PATH_TO_UIPROBE PATH_TO_DESKHAND SCHEMA_FOLDER
"""

import json
import os
import subprocess
import sys
import unittest

from jsonschema import Draft202012Validator

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from deskhand_input_support import Deskhand  # noqa: E402
from desktop import Desktop, limit_run_time  # noqa: E402

UIPROBE = DESKHAND = SCHEMAS = None
INVALID = '{"ok":false,"error":"invalid JSON"}'

# Requests of every action and of every kind of field, and lines the decoder must refuse.
REQUESTS = [
    '{"action":"ping"}',
    '{"action":"ping","extra":[1,{"x":"y"}],"X":"ignored"}',
    '{"action":"move","x":301.5,"y":202}',
    '{"action":"cursor_position"}',
    '{"action":"click","x":640,"y":360,"clickType":"right"}',
    '{"action":"click","x":null,"y":5}',
    '{"action":"click","x":3e2,"y":4,"modifiers":[]}',
    '{"action":"drag","x":10,"y":10,"toX":40,"toY":30}',
    '{"action":"scroll","x":5,"y":5,"direction":"down","amount":2.0}',
    '{"action":"mouse_down","x":5,"y":5}',
    '{"action":"mouse_up"}',
    '{"action":"type","text":"h\\u00e9 \\ud83d\\ude00"}',
    '{"action":"key_press","keys":["ctrl","a"]}',
    '{"action":"key_press","keys":["shift"]}',
    '{"action":"hold_key","keys":[],"durationMs":10}',
    '{"action":"hold_key","keys":["up"],"durationMs":10}',
    '{"action":"screenshot","width":320,"height":180,"quality":50,"excludeWindowId":-4}',
    '{"action":"screenshot","displayId":4294967295,"width":64,"height":36}',
    '{"action":"screenshot_region","regionX":10,"regionY":10,"regionW":20.5,"regionH":8,'
    '"excludeBundleId":"org.example.None"}',
    '{"action":"list_displays","displayId":7}',
    '{"action":"Ping"}',
    # Refused by the decoder.
    '{"x":1,"y":2}',
    '{"action":null}',
    '{"action":5}',
    '[{"action":"ping"}]',
    '{"action":"click","x":"10","y":1}',
    '{"action":"scroll","x":1,"y":1,"amount":2.5}',
    '{"action":"screenshot","displayId":-1}',
    '{"action":"screenshot","displayId":4294967296}',
    '{"action":"hold_key","keys":"up"}',
    '{"action":"hold_key","keys":["up",null]}',
    '{"action":"scroll","x":1,"y":1,"amount":9223372036854775808}',
    '{"action":"type","text":true}',
]


def validator(name):
    with open(os.path.join(SCHEMAS, name)) as f:
        schema = json.load(f)
    Draft202012Validator.check_schema(schema)
    return Draft202012Validator(schema)


def sub_validator(name, definition):
    with open(os.path.join(SCHEMAS, name)) as f:
        schema = json.load(f)
    return Draft202012Validator({**schema["$defs"][definition], "$defs": schema["$defs"]})


class SchemasAgainstRealOutputs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop()
        cls.desk.start()
        try:
            cls.app = cls.desk.start_app(["gtk3-widget-factory"])
            cls.desk.wait_window(cls.app.pid)
            cls.desk.wait_accessible(cls.app.pid)
            cls.answers = cls.converse()
        except BaseException:
            cls.desk.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desk.stop()

    @classmethod
    def converse(cls):
        daemon = Deskhand(DESKHAND, cls.desk.env)
        try:
            answers = [(line, daemon.ask(line, timeout=15)) for line in REQUESTS]
            daemon.finish()
        finally:
            daemon.kill()
        return answers

    def uiprobe(self, *args):
        run = subprocess.run([UIPROBE, *args], env=self.desk.env, capture_output=True, timeout=30)
        return run.returncode, run.stdout

    def test_uiprobe_documents(self):
        schema = validator("uiprobe-snapshot.schema.json")
        for args, status in [
            ((), 0),
            (("--max-elements", "100000", "--max-depth", "100"), 0),
            (("--target-pid", str(self.app.pid), "--max-elements", "3"), 0),
            (("--target-pid", "2147483647"), 0),  # no such process: the empty snapshot
            (("--exclude-apps", "gtk3-widget-factory"), 1),  # no target: the error document
        ]:
            with self.subTest(args=args):
                got_status, out = self.uiprobe(*args)
                self.assertEqual(got_status, status)
                schema.validate(json.loads(out))

    def test_deskhand_request_schema_agrees_with_the_decoder(self):
        schema = validator("deskhand-request.schema.json")
        for line, answer in self.answers:
            with self.subTest(request=line):
                self.assertEqual(schema.is_valid(json.loads(line)), answer != INVALID, answer)

    def test_deskhand_responses(self):
        schema = validator("deskhand-response.schema.json")
        data_schemas = {
            "cursor_position": sub_validator("deskhand-response.schema.json", "cursorPosition"),
            "screenshot": sub_validator("deskhand-response.schema.json", "jpegBase64"),
            "screenshot_region": sub_validator("deskhand-response.schema.json", "jpegBase64"),
        }
        displays = sub_validator("deskhand-response.schema.json", "displayList")
        for line, answer in self.answers:
            with self.subTest(request=line, answer=answer[:120]):
                response = json.loads(answer)
                schema.validate(response)
                action = json.loads(line).get("action") if line.startswith("{") else None
                if response["ok"] and action in data_schemas:
                    data_schemas[action].validate(response["data"])
                if response["ok"] and action == "list_displays":
                    listed = json.loads(response["data"])
                    displays.validate(listed)
                    self.assertEqual(len(listed), 1)
        self.assertIn((REQUESTS[0], '{"ok":true,"data":"pong"}'), self.answers)

    def test_schemas_reject_what_the_programs_never_print(self):
        response = validator("deskhand-response.schema.json")
        snapshot = validator("uiprobe-snapshot.schema.json")
        for document, schema in [
            ({"ok": True, "error": "x"}, response),
            ({"ok": False, "data": "x", "error": "x"}, response),
            ({"ok": False}, response),
            ({"ok": True, "data": None}, response),
            ({"error": "No target app"}, snapshot),
            ({"app": {"name": "a", "pid": 1, "bundleId": ""}, "timestamp": 1.0, "nodeCount": 1,
              "tree": [{"id": "0", "role": "AXWindow", "enabled": True, "name": "w"}]}, snapshot),
            ({"app": {"name": "a", "pid": 1, "bundleId": ""}, "timestamp": 1.0, "nodeCount": 1,
              "tree": [{"id": "0", "role": "AXWindow", "children": []}]}, snapshot),
        ]:
            with self.subTest(document=document):
                self.assertFalse(schema.is_valid(document))


if __name__ == "__main__":
    limit_run_time()
    UIPROBE, DESKHAND, SCHEMAS = sys.argv[1], sys.argv[2], sys.argv[3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
