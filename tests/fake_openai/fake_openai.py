#!/usr/bin/env python3
"""A loopback stand-in for the OpenAI HTTP API, for tests only (standard library only).

Serves GET /v1/models, POST /v1/responses (plain and streamed as server-sent events)
and POST /v1/images/generations in the service's own shapes, checks request bodies the
way the service does (unknown parameters, strict function schemas, value ranges) and
records every request so tests can assert exact bodies and headers.

Start:   fake_openai.py [--port N]    (0, the default, picks a free port)
         prints "PORT <n>" on its first line once it listens on 127.0.0.1.

Control (not part of the API):
  POST /_fake/scenarios  a scenario object or a list of them; each API request takes the
                         next queued scenario, or the default answer when none is queued
  GET  /_fake/requests   the recorded API requests: [{method, path, headers, body}]
  POST /_fake/reset      forget scenarios and recorded requests
  CONNECT host:port      recorded like an API request and refused with 502, so tests
                         can see that a proxy setting was followed

A scenario is a JSON object; all members are optional:
  status, json | body       a plain answer (json is serialized compactly)
  headers                   [[name, value], ...] added to the answer
  request_id                the x-request-id value (null leaves the header out);
                            characters up to U+00FF go out as single bytes
  sse                       a list of body pieces sent one chunk each; a piece is a
                            string or {"hex": "..."} for raw bytes
  piece_delay               seconds to wait between pieces
  end                       "normal" (default), "break" (close without ending the
                            chunked body), or "stall" (send nothing more, keep open)
  stall_head                seconds to wait before sending the answer's head
  stall_seconds             how long "stall" lasts (default 30)
  break_body                for a plain answer: announce more bytes than are sent,
                            then close
  wait_for_release          hold the answer's head until POST /_fake/release
  skip_validation           answer without checking the request body
  stamped_deltas            stream this many deltas, each text "<index>@<send time in
                            ms since the epoch>;", then a completed event (benchmarks)
"""

import argparse
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

TINY_PNG = (
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="
)

RESPONSES_KEYS = {
    "background", "conversation", "include", "input", "instructions", "max_output_tokens",
    "max_tool_calls", "metadata", "model", "parallel_tool_calls", "previous_response_id",
    "prompt", "prompt_cache_key", "reasoning", "safety_identifier", "service_tier", "store",
    "stream", "stream_options", "temperature", "text", "tool_choice", "tools", "top_logprobs",
    "top_p", "truncation", "user",
}
IMAGES_KEYS = {
    "background", "model", "moderation", "n", "output_compression", "output_format",
    "partial_images", "prompt", "quality", "response_format", "size", "stream", "style", "user",
}
IMAGE_SIZES = {"auto", "1024x1024", "1536x1024", "1024x1536"}
IMAGE_QUALITIES = {"auto", "low", "medium", "high"}


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.scenarios = []
        self.requests = []
        self.counter = 0
        self.release = threading.Event()

    def next_scenario(self):
        with self.lock:
            return self.scenarios.pop(0) if self.scenarios else {}

    def next_request_id(self):
        with self.lock:
            self.counter += 1
            return f"req_fake_{self.counter:04d}"


STATE = State()


class InvalidRequest(Exception):
    def __init__(self, message, param=None, code=None, status=400):
        super().__init__(message)
        self.message, self.param, self.code, self.status = message, param, code, status


def error_body(message, type_="invalid_request_error", param=None, code=None):
    return {"error": {"message": message, "type": type_, "param": param, "code": code}}


def strict_schema_fault(schema, context="()"):
    """The first reason strict mode refuses a JSON schema, or None."""
    if not isinstance(schema, dict):
        return f"In context={context}, schema must be a JSON Schema of 'type: \"object\"'."
    types = schema.get("type")
    is_object = types == "object" or (isinstance(types, list) and "object" in types)
    if is_object:
        if schema.get("additionalProperties") is not False:
            return (f"In context={context}, 'additionalProperties' is required to be supplied "
                    "and to be false.")
        props = schema.get("properties", {})
        required = schema.get("required", [])
        missing = [k for k in props if k not in required]
        if missing:
            return (f"In context={context}, 'required' is required to be supplied and to be an "
                    f"array including every key in properties. Missing '{missing[0]}'.")
        for name, sub in props.items():
            fault = strict_schema_fault(sub, f"('properties', '{name}')")
            if fault:
                return fault
    if "items" in schema:
        return strict_schema_fault(schema["items"], context + ", 'items'")
    return None


def check_responses_body(body):
    if not isinstance(body, dict):
        raise InvalidRequest("The request body must be a JSON object.")
    for key in body:
        if key not in RESPONSES_KEYS:
            raise InvalidRequest(f"Unknown parameter: '{key}'.", key, "unknown_parameter")
    if not isinstance(body.get("model"), str):
        raise InvalidRequest("Missing required parameter: 'model'.", "model", "missing_required_parameter")
    if not isinstance(body.get("input"), (str, list)):
        raise InvalidRequest("Invalid type for 'input': expected a string or an array.", "input",
                             "invalid_type")
    limit = body.get("max_output_tokens")
    if limit is not None and (not isinstance(limit, int) or limit < 16):
        raise InvalidRequest(
            "Invalid 'max_output_tokens': integer below minimum value. Expected a value >= 16, "
            f"but got {limit} instead.", "max_output_tokens", "integer_below_min_value")
    for index, tool in enumerate(body.get("tools", [])):
        if not isinstance(tool, dict) or tool.get("type") != "function":
            continue
        name = tool.get("name")
        if not isinstance(name, str):
            raise InvalidRequest(f"Missing required parameter: 'tools[{index}].name'.",
                                 f"tools[{index}].name", "missing_required_parameter")
        if tool.get("strict", True):
            fault = strict_schema_fault(tool.get("parameters"))
            if fault:
                raise InvalidRequest(f"Invalid schema for function '{name}': {fault}",
                                     f"tools[{index}].parameters", "invalid_function_parameters")


def check_images_body(body):
    if not isinstance(body, dict):
        raise InvalidRequest("The request body must be a JSON object.")
    for key in body:
        if key not in IMAGES_KEYS:
            raise InvalidRequest(f"Unknown parameter: '{key}'.", key, "unknown_parameter")
    if not isinstance(body.get("prompt"), str) or not body["prompt"]:
        raise InvalidRequest("Missing required parameter: 'prompt'.", "prompt", "missing_required_parameter")
    n = body.get("n", 1)
    if not isinstance(n, int) or not 1 <= n <= 10:
        raise InvalidRequest("Invalid 'n': expected a value from 1 to 10.", "n", "invalid_value")
    if "size" in body and body["size"] not in IMAGE_SIZES:
        raise InvalidRequest(
            f"Invalid value: '{body['size']}'. Supported values are: 'auto', '1024x1024', "
            "'1536x1024', and '1024x1536'.", "size", "invalid_value")
    if "quality" in body and body["quality"] not in IMAGE_QUALITIES:
        raise InvalidRequest(
            f"Invalid value: '{body['quality']}'. Supported values are: 'auto', 'low', 'medium' "
            "and 'high'.", "quality", "invalid_value")


def default_response(body):
    text = "Hello from the fake."
    return {
        "id": "resp_fake_1", "object": "response", "status": "completed", "model": body.get("model"),
        "output": [{"type": "message", "id": "msg_1", "role": "assistant", "status": "completed",
                    "content": [{"type": "output_text", "text": text, "annotations": []}]}],
        "usage": {"input_tokens": 11, "output_tokens": 5, "total_tokens": 16},
        "incomplete_details": None,
    }


def sse_event(payload):
    return f"event: {payload.get('type', 'message')}\ndata: {json.dumps(payload)}\n\n"


def default_stream(body):
    final = default_response(body)
    pieces = [sse_event({"type": "response.created", "response": {"id": "resp_fake_1", "status": "in_progress"}})]
    for delta in ["Hello", " from", " the fake."]:
        pieces.append(sse_event({"type": "response.output_text.delta", "item_id": "msg_1",
                                 "output_index": 0, "content_index": 0, "delta": delta}))
    pieces.append(sse_event({"type": "response.completed", "response": final}))
    pieces.append("data: [DONE]\n\n")
    return pieces


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "fake-openai"
    sys_version = ""

    def log_message(self, *args):
        pass

    # ----- plumbing -----
    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def send_head(self, status, headers, request_id, content_length=None, chunked=False):
        self.send_response_only(status)
        if request_id is not None:
            self.send_header("x-request-id", request_id)
        for name, value in headers:
            self.send_header(name, value)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif content_length is not None:
            self.send_header("Content-Length", str(content_length))
        self.end_headers()

    def send_json(self, status, value, headers=(), request_id=None):
        data = json.dumps(value, separators=(",", ":")).encode()
        self.send_head(status, [("Content-Type", "application/json"), *headers], request_id, len(data))
        self.wfile.write(data)

    def write_chunk(self, data):
        self.wfile.write(f"{len(data):x}\r\n".encode() + data + b"\r\n")
        self.wfile.flush()

    # ----- control -----
    def control(self, raw):
        if self.command == "POST" and self.path == "/_fake/scenarios":
            value = json.loads(raw or b"[]")
            with STATE.lock:
                STATE.scenarios.extend(value if isinstance(value, list) else [value])
            return self.send_json(200, {"queued": len(STATE.scenarios)})
        if self.command == "GET" and self.path == "/_fake/requests":
            with STATE.lock:
                return self.send_json(200, list(STATE.requests))
        if self.command == "POST" and self.path == "/_fake/reset":
            with STATE.lock:
                STATE.scenarios.clear()
                STATE.requests.clear()
            STATE.release.clear()
            return self.send_json(200, {})
        if self.command == "POST" and self.path == "/_fake/release":
            STATE.release.set()
            return self.send_json(200, {})
        return self.send_json(404, {"error": "unknown control"})

    # ----- API -----
    def handle_api(self):
        raw = self.read_body()
        if self.path.startswith("/_fake/"):
            return self.control(raw)
        with STATE.lock:
            STATE.requests.append({
                "method": self.command, "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": raw.decode("utf-8", "replace"),
            })
        scenario = STATE.next_scenario()
        request_id = scenario.get("request_id", STATE.next_request_id())
        if scenario.get("stall_head"):
            time.sleep(scenario["stall_head"])
        if scenario.get("wait_for_release"):
            STATE.release.wait(30)
        try:
            return self.answer(raw, scenario, request_id)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def answer(self, raw, scenario, request_id):
        route = (self.command, self.path)
        if route not in {("GET", "/v1/models"), ("POST", "/v1/responses"),
                         ("POST", "/v1/images/generations")}:
            return self.send_json(404, error_body(f"Invalid URL ({self.command} {self.path})"),
                                  request_id=request_id)
        auth = self.headers.get("Authorization", "")
        if not scenario and not auth.startswith("Bearer sk-"):
            return self.send_json(401, error_body(
                "Incorrect API key provided. You can find your API key at "
                "https://platform.openai.com/account/api-keys.", code="invalid_api_key"),
                request_id=request_id)
        body = None
        if self.command == "POST":
            try:
                body = json.loads(raw)
            except ValueError:
                return self.send_json(400, error_body("We could not parse the JSON body of your request."),
                                      request_id=request_id)
            if not scenario.get("skip_validation"):
                try:
                    if self.path == "/v1/responses":
                        check_responses_body(body)
                    else:
                        check_images_body(body)
                except InvalidRequest as fault:
                    return self.send_json(fault.status, error_body(fault.message, param=fault.param,
                                                                   code=fault.code), request_id=request_id)
        headers = [tuple(h) for h in scenario.get("headers", [])]
        if "stamped_deltas" in scenario:
            return self.stamped_stream(scenario, headers, request_id)
        if "sse" in scenario or (not scenario and body and body.get("stream") is True):
            pieces = scenario.get("sse") or default_stream(body)
            return self.stream(pieces, scenario, headers, request_id)
        if "status" in scenario or "json" in scenario or "body" in scenario:
            return self.plain(scenario, headers, request_id)
        if self.path == "/v1/models":
            return self.send_json(200, {"object": "list", "data": [{"id": "gpt-5", "object": "model"}]},
                                  headers, request_id)
        if self.path == "/v1/responses":
            return self.send_json(200, default_response(body), headers, request_id)
        return self.send_json(200, {"created": 1, "data": [{"b64_json": TINY_PNG}], "output_format": "png"},
                              headers, request_id)

    def plain(self, scenario, headers, request_id):
        status = scenario.get("status", 200)
        if "json" in scenario:
            data = json.dumps(scenario["json"], separators=(",", ":")).encode()
            headers = [("Content-Type", "application/json"), *headers]
        else:
            data = scenario.get("body", "").encode()
        if scenario.get("break_body"):
            self.send_head(status, headers, request_id, len(data) + 100)
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.send_head(status, headers, request_id, len(data))
        self.wfile.write(data)

    def stream(self, pieces, scenario, headers, request_id):
        self.send_head(scenario.get("status", 200), [("Content-Type", "text/event-stream"), *headers],
                       request_id, chunked=True)
        self.wfile.flush()
        for index, piece in enumerate(pieces):
            if index and scenario.get("piece_delay"):
                time.sleep(scenario["piece_delay"])
            data = bytes.fromhex(piece["hex"]) if isinstance(piece, dict) else piece.encode()
            self.write_chunk(data)
        end = scenario.get("end", "normal")
        if end == "break":
            self.close_connection = True
            return
        if end == "stall":
            time.sleep(scenario.get("stall_seconds", 30))
            self.close_connection = True
            return
        self.wfile.write(b"0\r\n\r\n")
        self.wfile.flush()

    def stamped_stream(self, scenario, headers, request_id):
        self.send_head(200, [("Content-Type", "text/event-stream"), *headers], request_id, chunked=True)
        self.wfile.flush()
        for index in range(scenario["stamped_deltas"]):
            if index and scenario.get("piece_delay"):
                time.sleep(scenario["piece_delay"])
            text = f"{index}@{time.time() * 1000:.3f};"
            self.write_chunk(sse_event({"type": "response.output_text.delta", "delta": text}).encode())
        final = default_response({"model": "gpt-5"})
        final["output"][0]["content"][0]["text"] = "done"
        self.write_chunk(sse_event({"type": "response.completed", "response": final}).encode())
        self.wfile.write(b"0\r\n\r\n")
        self.wfile.flush()

    def do_CONNECT(self):
        # Acting as a proxy: record the tunnel request and refuse it.
        with STATE.lock:
            STATE.requests.append({"method": "CONNECT", "path": self.path,
                                   "headers": [[k, v] for k, v in self.headers.items()], "body": ""})
        self.send_head(502, [], None, 0)
        self.close_connection = True

    do_GET = handle_api
    do_POST = handle_api


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    server = Server(("127.0.0.1", args.port), Handler)
    print(f"PORT {server.server_address[1]}", flush=True)
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
