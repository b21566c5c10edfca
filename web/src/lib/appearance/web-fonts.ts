const families = ["Poppins", "Inter", "Geist", "Outfit", "Plus Jakarta Sans"];
const weights = "300;400;500;600;700";

export const webFontsUrl =
  "https://fonts.googleapis.com/css2?" +
  families.map((family) => `family=${family.replace(/ /g, "+")}:wght@${weights}`).join("&") +
  "&display=swap";

/**
 * Adds the web-font stylesheet. Inserted from script it never holds up the first paint, so a slow or
 * unreachable font service only delays the fonts; the stacks fall back to the system fonts meanwhile.
 */
export function loadWebFonts(doc: Document = document): void {
  if (doc.querySelector("link[data-plumea-web-fonts]")) return;
  const link = doc.createElement("link");
  link.rel = "stylesheet";
  link.href = webFontsUrl;
  link.dataset.plumeaWebFonts = "";
  doc.head.appendChild(link);
}
