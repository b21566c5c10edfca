import type { useNavigate } from "react-router";

/**
 * One step back in history. A page loaded at its own address (the program loads the page's
 * address afresh after its web process ends) has nothing to go back to, so it goes to the notes.
 */
export function goBack(navigate: ReturnType<typeof useNavigate>) {
  const index = (window.history.state as { idx?: number } | null)?.idx ?? 0;
  if (index > 0) void navigate(-1);
  else void navigate("/", { replace: true });
}
