import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { applyThemeSettings, loadThemeSettings } from "@/lib/appearance/theme-settings";
import { loadWebFonts } from "@/lib/appearance/web-fonts";
import { installQuitGuard } from "@/features/editor";
import { afterFirstPaint } from "./after-first-paint";
import { App } from "./app";
import "./index.css";

// The stored appearance goes on before React draws anything, so the first paint already has it.
applyThemeSettings(loadThemeSettings());
// The font service's stylesheet would hold up the first paint by a network round trip: the
// stacks fall back to the system fonts until it has arrived.
afterFirstPaint(() => loadWebFonts());
// Quitting from the tray is answered from the start, with or without an open note.
installQuitGuard();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
