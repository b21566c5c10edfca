// Typing with real key events (one character a key, WebDriver key actions) at the caret put in
// the middle of a text field, timed in the page: each key from its keydown to the frame after
// its input event (`frame`), and to the end of the input event's handlers (`handled`: a
// listener on the window runs after the page's own, so it closes the page's re-render).
// Shared by the typing benchmarks.

// In the page: listens on the note's text field, or on the bare one `bareTextField` added.
const LISTEN = `
  const area = arguments[0] === "bare" ? document.getElementById("bench-bare")
    : document.querySelector("textarea[aria-label='Note content']");
  window.__benchKeys = [];
  let down = 0;
  area.addEventListener("keydown", () => { down = performance.now(); }, true);
  if (window.__benchInput) window.removeEventListener("input", window.__benchInput);
  window.__benchInput = () => {
    const start = down;
    const handled = performance.now() - start;
    requestAnimationFrame(() => {
      window.__benchLastInput = start;
      window.__benchKeys.push({ frame: performance.now() - start, handled });
    });
  };
  window.addEventListener("input", window.__benchInput);
  area.focus();
  const middle = Math.floor(area.value.length / 2);
  area.setSelectionRange(middle, middle);
  return area.value.length;`;

// In the page: a bare text field of the editor's size holding the text, over the page as it is.
const BARE = `
  document.getElementById("bench-bare")?.remove();
  const area = document.createElement("textarea");
  area.id = "bench-bare";
  area.style.cssText = "position:fixed;inset:10vh 10vw;z-index:9999;font:14px monospace";
  area.value = arguments[0];
  document.body.append(area);`;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Adds the bare text field holding `text` to the page, for `typeKeys(app, "bare", …)`. */
export function bareTextField(app, text) {
  return app.driver.executeScript(BARE, text);
}

/**
 * Types `keys` characters into the note's text field (`target` "note") or the bare one ("bare"),
 * `pace` ms apart, each once the previous key's frame is in; the keys' times ({ frame, handled }, ms).
 */
export async function typeKeys(app, target, { keys, pace, wait }) {
  const length = await app.driver.executeScript(LISTEN, target);
  if (!(length > 0)) throw new Error(`no text to type into (${target})`);
  for (let key = 0; key < keys; key++) {
    await app.driver.actions().sendKeys("x").perform();
    await app.driver.wait(
      () => app.driver.executeScript(`return window.__benchKeys.length > arguments[0]`, key),
      wait,
    );
    await sleep(pace);
  }
  return app.driver.executeScript(`return window.__benchKeys`);
}
