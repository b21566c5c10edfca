import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useTransition,
  type MouseEvent,
} from "react";
import { Globe } from "lucide-react";
import { useNavigate } from "react-router";
import { AppLayout } from "@/components/layout/app-layout";
import { Label } from "@/components/ui/label";
import { Switch } from "@/components/ui/switch";
import { toast } from "@/components/ui/use-toast";
import { useNotes, type Note, type Tag } from "@/lib/storage";
import { ConstellationList, LIST_TITLE } from "./ConstellationList";
import { listGroups, type ListedGroup, type ListedNote } from "./constellationList";
import { afterNextFrame } from "./afterNextFrame";
import { once } from "./once";
import { composeSchedule } from "./composeSchedule";
import { drawConstellation, type Scene } from "./drawConstellation";
import { layoutConstellation, nodeAt, noteNodeId, type Constellation } from "./layout";
import { canvasSurface, MAP_CONTEXT, newLinkLayer, NO_CONTENT, type ContentPairs } from "./linkLayer";
import { SurfacePool } from "./surfacePool";
import { pairsAtOrAbove, similarCounts } from "./similarPairsStore";
import { useSimilarPairs } from "./useSimilarPairs";
import { sameListing } from "./stableListing";
import { readThemeColors, themeColorValues } from "./themeColors";

const INITIAL_THRESHOLD = 0.3;
const MIN_THRESHOLD = 0.1;
const MAX_THRESHOLD = 0.9;

// The note route carries the note's id, a workspace path that may hold "/", as one encoded segment.
const notePath = (noteId: string) => `/note/${encodeURIComponent(noteId)}`;

interface Size {
  width: number;
  height: number;
}

function measure(element: HTMLElement | null): Size {
  const width = element?.clientWidth ?? 0;
  const height = element?.clientHeight ?? 0;
  return width > 0 && height > 0
    ? { width, height }
    : { width: window.innerWidth, height: window.innerHeight };
}

/** Follows the area's size, so the canvas's drawing size matches it after a resize. */
function useAreaSize(ref: React.RefObject<HTMLElement | null>): Size {
  const [size, setSize] = useState<Size>(() => ({ width: window.innerWidth, height: window.innerHeight }));
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const update = () =>
      setSize((previous) => {
        const next = measure(element);
        return next.width === previous.width && next.height === previous.height ? previous : next;
      });
    if (typeof ResizeObserver === "undefined") {
      update();
      window.addEventListener("resize", update);
      return () => window.removeEventListener("resize", update);
    }
    // The observer reports the first size once the frame is laid out: reading it here would lay
    // out the whole new page in the commit that replaces the page before.
    const observer = new ResizeObserver(update);
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return size;
}

interface LaidOut {
  constellation: Constellation;
  /** What it was laid out for. */
  of: readonly Note[] | null;
  tags: readonly Tag[] | null;
  showContent: boolean;
  threshold: number;
}

const NOT_LAID_OUT: LaidOut = {
  constellation: { nodes: [], links: [] },
  of: null,
  tags: null,
  showContent: false,
  threshold: Number.NaN,
};

const CONTENT_LINKS_DRAWN_MARK = "plumea:constellation-links-drawn";
// How long a frame may spend adding lines to the map, so the page stays responsive.
const LINES_PER_FRAME_MS = 8;

export function ConstellationsPage() {
  const { notes, tags } = useNotes();
  const navigate = useNavigate();
  const areaRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const size = useAreaSize(areaRef);
  const [threshold, setThreshold] = useState(INITIAL_THRESHOLD);
  const [showContent, setShowContent] = useState(true);
  const [hoveredId, setHoveredId] = useState<string | null>(null);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [laidOut, setLaidOut] = useState<LaidOut>(NOT_LAID_OUT);
  const { constellation } = laidOut;
  const [layingOut, startLayout] = useTransition();

  // The similarity depends on the notes alone; the slider only filters it.
  // Pairs below the slider's lowest step can never be shown, so they are not kept.
  // Worked out in a worker: the notes and their tag links are drawn at once, the content links
  // as they arrive, strongest first.
  // Until every body is in, the notes and their tag links are drawn and the content links wait:
  // pairs over part of the texts would have other weights than the final ones.
  const { pairs } = useSimilarPairs(notes, MIN_THRESHOLD, INITIAL_THRESHOLD);
  const shownPairs = pairsAtOrAbove(pairs, threshold);
  // Each similar pair links both ways.
  const contentLinkCount = 2 * shownPairs;

  // The map shows the notes' titles and tags, in the order the pairs index them: bodies
  // arriving behind the list change neither, so they neither move the notes nor redraw them.
  const [listing, setListing] = useState(notes);
  if (listing !== notes && !sameListing(listing, notes)) setListing(notes);

  // Positions are drawn afresh from the area's size at this moment; a later resize keeps them.
  // Content links arriving do not move the notes: they are drawn onto the layout as it stands.
  // Worked out after the page's first frame, in a task of its own, and drawn in a render of its
  // own: the page's frame (and the page it replaces going away) is committed and laid out first,
  // so the nodes, the list's groups and the first frame of the map do not hold the main thread
  // together with it.
  useEffect(
    () =>
      afterNextFrame(() => {
        const { width, height } = measure(areaRef.current);
        const next = layoutConstellation({
          notes: listing,
          tags,
          contentLinks: [],
          showContent,
          width,
          height,
          random: Math.random,
        });
        startLayout(() => setLaidOut({ constellation: next, of: listing, tags, showContent, threshold }));
      }),
    [listing, tags, showContent, threshold],
  );
  // The groups follow the layout alone; the similar counts follow the pairs apart from them, so
  // pairs arriving neither list the groups again nor draw their closed rows again. Listing ten
  // thousand notes takes a frame's time: it runs in a task of its own after the layout's frame.
  const [listed, setListed] = useState<{ groups: ListedGroup[]; of: Constellation | null }>({
    groups: [],
    of: null,
  });
  useEffect(
    () => afterNextFrame(() => setListed({ groups: listGroups(constellation), of: constellation })),
    [constellation],
  );
  const { groups } = listed;

  // Until the layout of what is asked for is in, the map shows an older one (or nothing).
  const laidOutAsAsked =
    laidOut.of === listing &&
    laidOut.tags === tags &&
    laidOut.showContent === showContent &&
    laidOut.threshold === threshold;
  const busy =
    layingOut || (!(laidOutAsAsked && listed.of === constellation) && listing.length + tags.length > 0);

  const noteOffset = constellation.nodes.length - listing.length;
  // Pairs index the current notes: a layout of other notes, still on screen while the new one
  // is being rendered, draws none.
  const current = laidOut.of === listing;
  const content: ContentPairs = useMemo(
    () =>
      showContent && current && noteOffset >= 0
        ? { first: pairs.first, second: pairs.second, strengths: pairs.strengths, count: shownPairs }
        : NO_CONTENT,
    [showContent, current, noteOffset, pairs, shownPairs],
  );
  const scene: Scene = useMemo(
    () => ({ constellation, content, noteOffset }),
    [constellation, content, noteOffset],
  );
  const [appearance, setAppearance] = useState(0);
  // The lines already drawn stay valid while only more pairs arrive.
  // A new layout, size or appearance starts the lines afresh, on the same canvases.
  const [surfaces] = useState(() => new SurfacePool(canvasSurface));
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const layer = useMemo(() => newLinkLayer(surfaces.forLayer()), [constellation, size, appearance]);

  useEffect(() => {
    // Classes on the root change for many reasons (a dialog locking the scroll, focus styles):
    // only a change of the colours the map is drawn in draws it again.
    let drawnIn = themeColorValues();
    const appearanceWatch = new MutationObserver(() => {
      const now = themeColorValues();
      if (now === drawnIn) return;
      drawnIn = now;
      setAppearance((value) => value + 1);
    });
    for (const element of [document.documentElement, document.body])
      appearanceWatch.observe(element, {
        attributes: true,
        attributeFilter: ["class", "style", "data-theme"],
      });
    return () => appearanceWatch.disconnect();
  }, []);

  useEffect(() => {
    const canvas = canvasRef.current;
    const context = canvas?.getContext?.("2d", MAP_CONTEXT);
    if (!canvas || !context) return;
    // Nothing moves on its own: frames are drawn only while lines are still being added and
    // once per change, so a large constellation does not cost a redraw sixty times a second.
    const colors = readThemeColors();
    let frame = 0;
    // A user-timing mark when content links are first on screen, for measuring from outside.
    const compose = composeSchedule(layer, () => performance.mark?.(CONTENT_LINKS_DRAWN_MARK));
    const draw = () => {
      frame = requestAnimationFrame(() => {
        const complete = drawConstellation(
          context,
          canvas.width,
          canvas.height,
          scene,
          { hoveredId, selectedId },
          colors,
          layer,
          { deadline: performance.now() + LINES_PER_FRAME_MS, now: () => performance.now() },
          compose,
        );
        if (complete === false) draw();
      });
    };
    draw();
    return () => cancelAnimationFrame(frame);
  }, [scene, layer, hoveredId, selectedId, size]);

  const pointIn = useCallback((event: MouseEvent<HTMLCanvasElement>) => {
    const rect = event.currentTarget.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top };
  }, []);

  const onMouseMove = (event: MouseEvent<HTMLCanvasElement>) => {
    const { x, y } = pointIn(event);
    setHoveredId(nodeAt(constellation.nodes, x, y)?.id ?? null);
  };

  const chooseTag = (name: string) =>
    toast({ title: `Tag: ${name}`, description: "Notes with this tag will be highlighted" });

  const onClick = (event: MouseEvent<HTMLCanvasElement>) => {
    const { x, y } = pointIn(event);
    const node = nodeAt(constellation.nodes, x, y);
    setHoveredId(node?.id ?? null);
    setSelectedId(node?.id ?? null);
    if (!node) return;
    if (node.type === "note" && node.noteId !== undefined) {
      void navigate(notePath(node.noteId));
    } else if (node.type === "tag") {
      chooseTag(node.name);
    }
  };

  // The same notes and tags as the map, for the keyboard and screen readers. The counts are
  // worked out when a row first asks, which is when a group is open.
  const noteIndex = useMemo(
    () => once(() => new Map(listing.map((note, index) => [noteNodeId(note.id), index]))),
    [listing],
  );
  // Like the map, it shows no content links while they are switched off.
  const similarOf = useMemo(() => {
    const counts = once(() => similarCounts(pairs, content.count, listing.length));
    return (nodeId: string) => counts()[noteIndex().get(nodeId) ?? -1] ?? 0;
  }, [pairs, content.count, listing.length, noteIndex]);
  const openListedNote = (note: ListedNote) => {
    setSelectedId(note.nodeId);
    void navigate(notePath(note.noteId));
  };
  const chooseListedTag = (group: ListedGroup) => {
    setSelectedId(group.nodeId);
    chooseTag(group.name);
  };

  return (
    <AppLayout>
      {/* Wide windows lay the panels over the map; narrow ones stack title, panel, map and list.
          The panels are not blurred over the map: a blurred backdrop is worked out again for
          every frame the map changes in, which held each of its frames for 100 ms and more. */}
      <div className="flex h-full min-h-0 w-full flex-col gap-3 overflow-y-auto p-4 md:relative md:block md:min-h-[400px] md:overflow-hidden md:p-0">
        <div
          ref={areaRef}
          data-constellation-area=""
          aria-busy={busy}
          className="relative order-3 h-[60vh] shrink-0 overflow-hidden rounded-lg border border-border md:absolute md:inset-0 md:h-auto md:rounded-none md:border-0"
        >
          <canvas
            ref={canvasRef}
            width={size.width}
            height={size.height}
            role="img"
            aria-label="Map of notes and tags"
            aria-describedby="constellation-list-hint"
            className="absolute inset-0 block"
            style={{ width: size.width, height: size.height, cursor: hoveredId ? "pointer" : "default" }}
            onMouseMove={onMouseMove}
            onMouseLeave={() => setHoveredId(null)}
            onClick={onClick}
          />
          <p id="constellation-list-hint" className="sr-only">
            The same notes and tags are listed under {LIST_TITLE}.
          </p>
        </div>

        <div className="pointer-events-none order-1 max-w-sm md:absolute md:top-4 md:left-4">
          <h1 className="flex items-center gap-2 text-2xl font-semibold">
            <Globe aria-hidden="true" className="size-6 text-primary" />
            Constellation View
          </h1>
          <p className="text-sm text-muted-foreground">Explore the connections between your notes and tags</p>
        </div>

        <section
          aria-labelledby="content-similarity-title"
          className="order-2 w-full rounded-lg border border-border bg-card/90 p-4 text-card-foreground shadow-sm md:absolute md:top-4 md:right-4 md:w-64"
        >
          <h2 id="content-similarity-title" className="mb-3 text-sm font-semibold">
            Content Similarity
          </h2>
          <div className="mb-3 flex items-center gap-2">
            <Switch id="show-content-connections" checked={showContent} onCheckedChange={setShowContent} />
            <Label htmlFor="show-content-connections">Show content connections</Label>
          </div>
          <div className="mb-1 flex items-center justify-between text-sm">
            <Label htmlFor="similarity-threshold">Threshold</Label>
            <span>{Math.round(threshold * 100)}%</span>
          </div>
          <input
            id="similarity-threshold"
            type="range"
            min={MIN_THRESHOLD}
            max={MAX_THRESHOLD}
            step={0.05}
            value={threshold}
            disabled={!showContent}
            onChange={(event) => setThreshold(Number(event.target.value))}
            className="w-full accent-primary disabled:opacity-50"
          />
          <p className="mt-2 text-xs text-muted-foreground">{contentLinkCount} content connections found</p>
        </section>

        <ConstellationList
          groups={groups}
          similarOf={similarOf}
          className="order-4 shrink-0 md:absolute md:top-24 md:left-4 md:max-h-[45%] md:w-64 md:overflow-y-auto"
          onHover={setHoveredId}
          onOpenNote={openListedNote}
          onChooseTag={chooseListedTag}
        />

        <div className="pointer-events-none order-5 max-w-xs rounded-lg border border-border bg-card/90 p-3 text-xs text-card-foreground shadow-sm md:absolute md:bottom-4 md:left-4">
          <p className="mb-1 font-semibold">How to explore:</p>
          <p>
            Stars represent <strong>tags</strong> - click to highlight related notes
          </p>
          <p>
            Circles represent <strong>notes</strong> - click to open the note
          </p>
        </div>
      </div>
    </AppLayout>
  );
}
