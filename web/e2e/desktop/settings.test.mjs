// Settings > AI & Data in the real program: saving, testing and deleting the API key
// against the loopback stand-in of the OpenAI API.
import assert from "node:assert/strict";
import { readdir } from "node:fs/promises";
import { after, describe, test } from "node:test";
import { by, startFakeOpenAi, usePlumea, waitFor } from "./harness.mjs";

const KEY = "sk-test-frame-1234567890";

let fake;
let skipReason = null;

const app = usePlumea(async () => {
  fake = await startFakeOpenAi();
  if (!fake) skipReason = "the loopback OpenAI stand-in is not in this tree";
  const prepare = async () => {
    if (skipReason) return;
    const probe = await app.invoke("openai_key_status", {});
    if (probe.ok === false && probe.error === "Command openai_key_status not found") {
      skipReason = "the key commands are not registered in this build";
    }
  };
  return { label: "settings", env: fake ? { PLUMEA_OPENAI_BASE_URL: fake.url } : {}, prepare };
});

after(async () => {
  await fake?.close();
});

const click = (tag, text) => app.click(by.text(text, tag), { enabled: true });
const keyField = by.id("openai-api-key");

/** Waits for the one toast on screen to hold `title`; returns its text. */
function toastWith(title) {
  return waitFor(
    () =>
      app.evaluate((wanted) => {
        const toasts = [...document.querySelectorAll("[data-slot=toast][data-state=open]")].map(
          (t) => t.innerText,
        );
        return toasts.length === 1 && toasts[0].includes(wanted) ? toasts[0] : null;
      }, title),
    { message: `no toast "${title}"` },
  );
}

const statusLine = () =>
  app.evaluate(() => document.querySelector("[role=status][aria-live=polite]")?.innerText ?? "");

describe("AI & Data in the desktop program", () => {
  test("a key is saved trimmed, tested, refused with the request id, and deleted", async (t) => {
    if (skipReason) return t.skip(skipReason);
    await fake.control("reset", {});
    await app.open("/settings");
    await click("button", "AI & Data");
    await waitFor(
      async () => (await statusLine()).includes("No key saved. AI features stay off until you add one."),
      {
        message: "the status line did not settle on no key",
      },
    );
    assert.equal(
      await app.evaluate(() => document.body.innerText.includes("AI features need the Plumea desktop app")),
      false,
    );

    assert.equal(await app.attribute(keyField, "type"), "password");
    await app.type(keyField, `  ${KEY}  `);
    await click("button", "Save key");
    const saved = await toastWith("API key saved");
    assert.match(saved, /Stored as sk-••••7890\. Test the connection to confirm it works\./);
    assert.match(await statusLine(), /Key saved\s*sk-••••7890/);
    assert.equal(await app.present(keyField, { visible: false }), false, "the field is gone");
    const configFiles = await readdir(app.dirs.configDir).catch(() => []);
    assert.ok(configFiles.includes("openai-key.enc"), `key file written (saw ${configFiles})`);
    assert.equal(
      await app.evaluate(() => Object.values(localStorage).some((v) => v.includes("sk-test-frame"))),
      false,
      "the key never reaches browser storage",
    );

    await click("button", "Test connection");
    assert.match(await toastWith("Connection works"), /OpenAI accepted the saved key\./);
    const requests = await fake.control("requests");
    const models = requests.find((r) => r.path === "/v1/models");
    assert.ok(models, "the test asked for the model list");
    // The fake records headers as [name, value] pairs, in arrival order.
    const auth = models.headers.find(([name]) => name.toLowerCase() === "authorization")?.[1];
    assert.equal(auth, `Bearer ${KEY}`);

    await fake.control("scenarios", {
      status: 401,
      json: {
        error: {
          message: "Incorrect API key provided.",
          type: "invalid_request_error",
          code: "invalid_api_key",
        },
      },
      request_id: "req_frame_401",
    });
    await click("button", "Test connection");
    assert.match(await toastWith("Connection failed"), /\(request req_frame_401\)/);

    await click("button", "Delete key");
    await waitFor(() =>
      app.evaluate(() =>
        document.querySelector("[role=alertdialog]")?.innerText.includes("Delete the saved API key?"),
      ),
    );
    await app.click([by.css("[role=alertdialog]"), by.button("Delete key")]);
    assert.match(await toastWith("API key deleted"), /Plumea removed the stored key from this computer\./);
    await waitFor(async () => (await statusLine()).includes("No key saved."), {
      message: "status after deletion",
    });
    assert.equal((await readdir(app.dirs.configDir).catch(() => [])).includes("openai-key.enc"), false);
  });

  test("Replace key then Cancel keeps the old key and empties the field", async (t) => {
    if (skipReason) return t.skip(skipReason);
    await app.invoke("openai_save_key", { key: "sk-old-key-abcdefgh" });
    await app.open("/settings");
    await click("button", "AI & Data");
    await waitFor(async () => (await statusLine()).includes("sk-••••efgh"), { message: "old preview shown" });
    await click("button", "Replace key");
    await app.type(keyField, "sk-new-key-zzzzzzzz");
    await click("button", "Cancel");
    assert.match(await statusLine(), /sk-••••efgh/);
    await click("button", "Replace key");
    assert.equal(await app.value(keyField), "");
    const status = await app.invoke("openai_key_status", {});
    assert.deepEqual(status, { ok: true, value: { saved: true, masked: "sk-••••efgh" } });
    await app.invoke("openai_delete_key", {});
  });
});
