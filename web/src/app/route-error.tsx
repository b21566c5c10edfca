import { useEffect } from "react";
import { useLocation, useNavigate, useRouteError } from "react-router";
import { AppLayout } from "@/components/layout/app-layout";
import { Button } from "@/components/ui/button";

/** What a fault says in the one sentence the page shows: its own words where it has any. */
export function faultText(error: unknown): string {
  const text = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  const trimmed = text.trim().replace(/\s+/g, " ");
  return trimmed === ""
    ? "an unexpected fault"
    : trimmed.length > 200
      ? `${trimmed.slice(0, 199)}…`
      : trimmed;
}

function FaultMessage({ page }: { page: string }) {
  const error = useRouteError();
  const navigate = useNavigate();
  const location = useLocation();
  useEffect(() => console.error(`${page} could not be drawn`, error), [page, error]);
  return (
    <div role="alert" className="m-auto grid max-w-lg gap-3 p-6 text-sm">
      <h1 className="text-lg font-semibold">{page} could not be shown</h1>
      <p>
        Plumea met a fault while drawing it ({faultText(error)}). Nothing was changed or saved because of it.
      </p>
      <div className="flex flex-wrap gap-2">
        {/* The same address once more: the router draws the page afresh. */}
        <Button
          size="sm"
          onClick={() => void navigate(location, { replace: true, state: location.state as unknown })}
        >
          Try again
        </Button>
        {location.pathname === "/" ? null : (
          <Button size="sm" variant="outline" onClick={() => void navigate("/")}>
            Go to Notes
          </Button>
        )}
      </div>
    </div>
  );
}

/** A page that failed to draw: inside the frame, so the header and the navigation stay. */
export function PageFault({ page }: { page: string }) {
  return (
    <AppLayout>
      <FaultMessage page={page} />
    </AppLayout>
  );
}

/** The frame itself failed to draw: the message fills the window, with the same ways back. */
export function FrameFault() {
  return (
    <main className="flex h-full bg-background">
      <FaultMessage page="This window" />
    </main>
  );
}
