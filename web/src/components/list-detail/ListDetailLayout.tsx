import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { GripVertical } from "lucide-react";
import { Group, Panel, Separator, type GroupImperativeHandle, type Layout } from "react-resizable-panels";
import { useIsMobile } from "@/components/layout/use-is-mobile";
import { usePaneSize } from "@/components/layout/use-pane-size";
import { cn } from "@/lib/utils";
import { listSizePercent } from "./paneSizes";
import { useMeasuredWidth } from "./useMeasuredWidth";

export type Pane = "list" | "detail";

export interface ListDetailLayoutProps {
  listLabel: string;
  detailLabel: string;
  list: ReactNode;
  detail: ReactNode;
  activePane: Pane;
  onPaneChange: (pane: Pane) => void;
  listDefaultSize?: number;
  listMaxSize?: number;
  listMinPx?: number;
  listDefaultPx?: number;
  storageKey?: string;
}

function PaneSwitcher({
  listLabel,
  detailLabel,
  activePane,
  onPaneChange,
}: Pick<ListDetailLayoutProps, "listLabel" | "detailLabel" | "activePane" | "onPaneChange">) {
  return (
    <div role="group" aria-label="Switch pane" className="flex shrink-0 gap-1 border-b border-border p-1">
      {(["list", "detail"] as const).map((pane) => (
        <button
          key={pane}
          type="button"
          aria-pressed={activePane === pane}
          onClick={() => onPaneChange(pane)}
          className={cn(
            "min-h-9 flex-1 rounded-md text-sm font-medium",
            activePane === pane
              ? "bg-accent text-accent-foreground"
              : "text-muted-foreground hover:bg-surface-hover",
          )}
        >
          {pane === "list" ? listLabel : detailLabel}
        </button>
      ))}
    </div>
  );
}

/** A detached element a pane renders into, so the pane outlives every change of layout. */
function usePaneHost(): HTMLDivElement {
  const [host] = useState(() => {
    const element = document.createElement("div");
    element.className = "h-full min-h-0";
    return element;
  });
  return host;
}

/** Where a pane's host is shown in the current layout. */
function PaneSlot({ host }: { host: HTMLElement }) {
  const ref = useRef<HTMLDivElement | null>(null);
  useLayoutEffect(() => {
    const slot = ref.current;
    if (!slot) return;
    slot.appendChild(host);
    return () => {
      if (host.parentNode === slot) slot.removeChild(host);
    };
  }, [host]);
  return <div ref={ref} className="h-full min-h-0" />;
}

/**
 * The resizable list-and-detail frame; the list keeps its width in px until the user drags the divider.
 *
 * Both panes stay mounted whatever the layout: a narrow window only shows one of them, and a
 * window crossing the narrow width changes the frame around them. An editor in the detail pane
 * therefore keeps its unsaved text and its waiting autosave through every pane switch or resize.
 */
export function ListDetailLayout(props: ListDetailLayoutProps) {
  const listHost = usePaneHost();
  const detailHost = usePaneHost();
  return (
    <>
      {createPortal(props.list, listHost)}
      {createPortal(props.detail, detailHost)}
      <PaneFrame {...props} listHost={listHost} detailHost={detailHost} />
    </>
  );
}

function PaneFrame({
  listLabel,
  detailLabel,
  listHost,
  detailHost,
  activePane,
  onPaneChange,
  listDefaultSize = 20,
  listMaxSize = 70,
  listMinPx = 240,
  listDefaultPx,
  storageKey,
}: Omit<ListDetailLayoutProps, "list" | "detail"> & { listHost: HTMLElement; detailHost: HTMLElement }) {
  const isMobile = useIsMobile();
  const [containerRef, width] = useMeasuredWidth();
  const [storedPx, storeWidth] = usePaneSize(storageKey ?? "");
  const groupRef = useRef<GroupImperativeHandle | null>(null);
  const userResized = useRef(false);
  const widthRef = useRef(width);
  useLayoutEffect(() => {
    widthRef.current = width;
  });

  const sizes =
    width > 0
      ? listSizePercent({
          width,
          storedPx: storageKey ? storedPx : undefined,
          listDefaultPx,
          listDefaultSize,
          listMaxSize,
          listMinPx,
        })
      : null;

  // Until the user drags, the list keeps its width in px while the window changes.
  useEffect(() => {
    if (!sizes || userResized.current) return;
    groupRef.current?.setLayout({ list: sizes.size, detail: 100 - sizes.size });
  }, [sizes?.size]); // eslint-disable-line react-hooks/exhaustive-deps

  const onLayoutChanged = useCallback(
    (layout: Layout) => {
      if (!userResized.current || !storageKey || widthRef.current <= 0) return;
      storeWidth(Math.round(((layout.list ?? 0) / 100) * widthRef.current));
    },
    [storageKey, storeWidth],
  );

  if (isMobile) {
    return (
      <div className="flex h-full min-h-0 flex-col">
        <PaneSwitcher
          listLabel={listLabel}
          detailLabel={detailLabel}
          activePane={activePane}
          onPaneChange={onPaneChange}
        />
        <section
          aria-label={activePane === "list" ? listLabel : detailLabel}
          className="min-h-0 flex-1 overflow-hidden"
        >
          <PaneSlot key={activePane} host={activePane === "list" ? listHost : detailHost} />
        </section>
      </div>
    );
  }

  return (
    <div ref={containerRef} className="h-full min-h-0 w-full">
      {sizes ? (
        <Group
          groupRef={groupRef}
          orientation="horizontal"
          onLayoutChanged={onLayoutChanged}
          className="h-full"
        >
          <Panel
            id="list"
            defaultSize={`${sizes.size}%`}
            minSize={`${sizes.min}%`}
            maxSize={`${listMaxSize}%`}
          >
            <section aria-label={listLabel} className="h-full overflow-hidden border-r border-border">
              <PaneSlot host={listHost} />
            </section>
          </Panel>
          <Separator
            className="group relative flex w-1.5 items-center justify-center bg-transparent hover:bg-border data-[separator=active]:bg-primary/40"
            onPointerDown={() => {
              userResized.current = true;
            }}
            onKeyDown={() => {
              userResized.current = true;
            }}
          >
            <GripVertical className="size-3 text-muted-foreground" aria-hidden />
          </Separator>
          <Panel id="detail">
            <section aria-label={detailLabel} className="h-full overflow-hidden">
              <PaneSlot host={detailHost} />
            </section>
          </Panel>
        </Group>
      ) : null}
    </div>
  );
}
