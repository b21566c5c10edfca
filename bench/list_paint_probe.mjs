// A one-off look (not a benchmark) at the notes list's first drawing over the standard
// 10,000-note workspace: the gap from the store's "plumea:notes-loaded" to the list's
// "plumea:notes-painted", and how many elements the page holds once it is drawn.
// Usage: dbus-run-session -- node bench/list_paint_probe.mjs [--opens=3] [--notes=10000] [--folders=200]
import { rm } from "node:fs/promises";
import { loadAverage, MAKE_WORKSPACE, openGeneratedWorkspace } from "./generated_workspace.mjs";

const option = (name, fallback) =>
  Number(process.argv.find((argument) => argument.startsWith(`--${name}=`))?.split("=")[1] ?? fallback);
const opens = option("opens", 3);

const LOOK = `
  const at = (name) => performance.getEntriesByName(name).at(-1);
  const loaded = at("plumea:notes-loaded");
  const painted = at("plumea:notes-painted");
  if (!loaded || !painted || painted.startTime < loaded.startTime) return null;
  return {
    gapMs: Math.round(painted.startTime - loaded.startTime),
    elements: document.getElementsByTagName("*").length,
    svgs: document.getElementsByTagName("svg").length,
    noteRows: document.querySelectorAll("[data-note]").length,
    folderRows: document.querySelectorAll("[data-folder]").length,
  };`;

const { app, folder, dirs } = await openGeneratedWorkspace({
  label: "list-paint-probe",
  generator: MAKE_WORKSPACE,
  notes: option("notes", 10_000),
  folders: option("folders", 200),
});
try {
  for (let open = 0; open < opens; open++) {
    await app.open("/");
    const look = await app.driver.wait(() => app.driver.executeScript(LOOK), 120_000);
    console.log(JSON.stringify({ open, ...look, load: await loadAverage() }));
  }
} finally {
  await app.close();
  await rm(folder, { recursive: true, force: true });
  await rm(dirs.root, { recursive: true, force: true });
}
