export { ConstellationsPage } from "./ConstellationsPage";
