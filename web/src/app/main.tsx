import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { loadWebFonts } from "@/lib/appearance/web-fonts";
import { App } from "./app";
import "./index.css";

loadWebFonts();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
