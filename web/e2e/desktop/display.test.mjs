// The per-program virtual display: its own number, only for holders of its cookie, and
// nothing left behind once closed.

import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { readFile } from "node:fs/promises";
import net from "node:net";
import { test } from "node:test";

import { startDisplay, wildcardCookieEntry } from "./display.mjs";

const padded = (bytes) => Buffer.concat([bytes, Buffer.alloc((4 - (bytes.length % 4)) % 4)]);

/** The X11 connection set-up with one cookie: resolves to the server's first byte (1 = accepted). */
function connectionAnswer(display, cookie) {
  const number = display.slice(1);
  const name = Buffer.from("MIT-MAGIC-COOKIE-1");
  const head = Buffer.alloc(12);
  head.write("l", 0); // little-endian client
  head.writeUInt16LE(11, 2);
  head.writeUInt16LE(0, 4);
  head.writeUInt16LE(name.length, 6);
  head.writeUInt16LE(cookie.length, 8);
  return new Promise((resolve, reject) => {
    const socket = net.connect(`/tmp/.X11-unix/X${number}`);
    // A server that refuses the cookie may close the connection before its refusal is read:
    // a reset is a refusal too (0), never an acceptance.
    socket.on("error", (error) => (error.code === "ECONNRESET" ? resolve(0) : reject(error)));
    socket.once("data", (answer) => {
      socket.destroy();
      resolve(answer[0]);
    });
    socket.write(Buffer.concat([head, padded(name), padded(cookie)]));
  });
}

/** The cookie of an authority file holding one entry. */
async function cookieOf(authority) {
  const bytes = await readFile(authority);
  let offset = 2;
  const fields = [];
  for (let i = 0; i < 4; i++) {
    const length = bytes.readUInt16BE(offset);
    fields.push(bytes.subarray(offset + 2, offset + 2 + length));
    offset += 2 + length;
  }
  return fields[3];
}

test("the authority entry matches any host and display, in the file format's field order", () => {
  const cookie = Buffer.from("0123456789abcdef");
  const entry = wildcardCookieEntry(cookie);
  assert.deepEqual(
    entry,
    Buffer.concat([
      Buffer.from([0xff, 0xff, 0, 0, 0, 0, 0, 18]),
      Buffer.from("MIT-MAGIC-COOKIE-1"),
      Buffer.from([0, 16]),
      cookie,
    ]),
  );
});

test("each display has its own number, lets in only its cookie and leaves nothing once closed", async () => {
  const first = await startDisplay();
  const second = await startDisplay();
  try {
    assert.notEqual(first.display, second.display);
    assert.deepEqual(first.env, { DISPLAY: first.display, XAUTHORITY: first.authority });

    const cookie = await cookieOf(first.authority);
    assert.equal(cookie.length, 16);
    assert.equal(await connectionAnswer(first.display, cookie), 1, "the display refused its own cookie");
    assert.equal(
      await connectionAnswer(first.display, Buffer.alloc(16)),
      0,
      "the display let in a wrong cookie",
    );
    assert.equal(await connectionAnswer(second.display, cookie), 0, "one display's cookie opened another");
  } finally {
    await first.close();
    await second.close();
  }
  for (const { display, authority } of [first, second]) {
    const number = display.slice(1);
    assert.equal(existsSync(`/tmp/.X${number}-lock`), false, `${display}'s lock is left`);
    assert.equal(existsSync(`/tmp/.X11-unix/X${number}`), false, `${display}'s socket is left`);
    assert.equal(existsSync(authority), false, `${display}'s authority file is left`);
  }
});
