import { useCallback, useEffect, useMemo, useRef, useState, type PointerEvent } from "react";
import { Filter, ImagePlus, RotateCcw, StickyNote } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { toast } from "@/components/ui/use-toast";
import {
  colorOptions,
  effectiveColor,
  itemSize,
  boardItemsOf,
  itemName,
  loadColorFilter,
  mediaPrefixFromFileName,
  movedByKey,
  newBoardItem,
  placeNewItem,
  replaceItem,
  resizedByKey,
  resizedSize,
  saveColorFilter,
  toggleColor,
  visibleItems,
  type BoardItem,
  type ItemSize,
  type Point,
} from "@/lib/boards";
import { useFileSystem, useNotes } from "@/lib/storage";
import { useLatest } from "@/lib/storage/useLatest";
import { AddImageDialog, AddTextDialog, ColorFilterDialog, ColorPickerDialog } from "./BoardDialogs";
import { BoardItemCard } from "./BoardItemCard";

type Gesture =
  | { kind: "drag"; itemId: string; grab: Point }
  | { kind: "resize"; itemId: string; start: Point; size: ItemSize };

type OpenDialog = "text" | "image" | "filter" | { colorFor: string } | null;

function readAsDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result ?? ""));
    reader.onerror = () => reject(reader.error ?? new Error("The file could not be read."));
    reader.readAsDataURL(file);
  });
}

function ToolbarButton({
  tooltip,
  disabled,
  onClick,
  children,
}: {
  tooltip?: string;
  disabled?: boolean;
  onClick: () => void;
  children: React.ReactNode;
}) {
  const button = (
    <Button variant="outline" size="sm" disabled={disabled} onClick={onClick}>
      {children}
    </Button>
  );
  if (!tooltip) return button;
  return (
    <Tooltip>
      {/* A disabled button gets no pointer events; the wrapper still shows its tooltip. */}
      <TooltipTrigger asChild>
        <span tabIndex={disabled ? 0 : -1}>{button}</span>
      </TooltipTrigger>
      <TooltipContent>{tooltip}</TooltipContent>
    </Tooltip>
  );
}

function useColorFilter(boardId: string) {
  const [state, setState] = useState(() => ({ boardId, colors: loadColorFilter(boardId) }));
  // Another board's list is read as soon as that board is shown.
  const current = state.boardId === boardId ? state : { boardId, colors: loadColorFilter(boardId) };
  if (current !== state) setState(current);
  useEffect(() => saveColorFilter(state.boardId, state.colors), [state]);
  const setColors = useCallback(
    (update: (colors: string[]) => string[]) =>
      setState((previous) => ({ boardId: previous.boardId, colors: update(previous.colors) })),
    [],
  );
  return [current.colors, setColors] as const;
}

export function VisionBoardCanvas({ boardId }: { boardId: string }) {
  const { visionBoards, updateVisionBoard, tags } = useNotes();
  const { status, saveGeneratedImage } = useFileSystem();
  const board = visionBoards.find((candidate) => candidate.id === boardId) ?? null;
  const options = useMemo(() => colorOptions(tags), [tags]);
  const [filter, setFilter] = useColorFilter(boardId);

  const [dialog, setDialog] = useState<OpenDialog>(null);
  const [draftText, setDraftText] = useState("");
  const [imageAddress, setImageAddress] = useState("");
  const [imageFile, setImageFile] = useState<File | null>(null);
  const [editing, setEditing] = useState<{ itemId: string; text: string } | null>(null);
  const [gesture, setGesture] = useState<Gesture | null>(null);
  const areaRef = useRef<HTMLDivElement>(null);
  const toolbarRef = useRef<HTMLDivElement>(null);
  // What the last key step did, read out by screen readers.
  const [announcement, setAnnouncement] = useState("");
  // The item whose card takes the focus once the item removed before it is gone.
  const focusAfterRemoval = useRef<string | null>(null);
  // Several pointer moves may land before the next render; each builds on the one before.
  const itemsRef = useLatest<BoardItem[]>(board ? boardItemsOf(board) : []);

  const setItems = useCallback(
    (items: BoardItem[]) => {
      itemsRef.current = items;
      updateVisionBoard(boardId, { items });
    },
    [boardId, updateVisionBoard, itemsRef],
  );
  const changeItem = (id: string, change: Partial<BoardItem>) =>
    setItems(replaceItem(itemsRef.current, id, change));

  const items = useMemo(() => (board ? boardItemsOf(board) : []), [board]);
  useEffect(() => {
    const survivor = focusAfterRemoval.current;
    if (survivor === null) return;
    focusAfterRemoval.current = null;
    const card = areaRef.current?.querySelector<HTMLElement>(`[data-board-item="${CSS.escape(survivor)}"]`);
    // With no card left, the toolbar's first enabled button.
    (card ?? toolbarRef.current?.querySelector<HTMLElement>("button:not(:disabled)"))?.focus();
  }, [items]);

  if (!board) {
    return <div className="p-6 text-center text-muted-foreground">Vision board not found</div>;
  }

  // Measured against the drawing area itself, whose box moves with the scroll.
  const pointerInArea = (event: PointerEvent): Point => {
    const rect = areaRef.current!.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top };
  };

  const pressItem = (item: BoardItem) => (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || gesture?.kind === "resize" || editing?.itemId === item.id) return;
    const pointer = pointerInArea(event);
    setGesture({
      kind: "drag",
      itemId: item.id,
      grab: { x: pointer.x - item.position.x, y: pointer.y - item.position.y },
    });
  };

  const pressResize = (item: BoardItem) => (event: PointerEvent<HTMLElement>) => {
    if (event.button !== 0) return;
    setGesture({
      kind: "resize",
      itemId: item.id,
      start: { x: event.clientX, y: event.clientY },
      size: itemSize(item),
    });
  };

  const movePointer = (event: PointerEvent<HTMLDivElement>) => {
    if (!gesture) return;
    if (gesture.kind === "drag") {
      const pointer = pointerInArea(event);
      changeItem(gesture.itemId, {
        position: { x: pointer.x - gesture.grab.x, y: pointer.y - gesture.grab.y },
      });
    } else {
      const travel = { x: event.clientX - gesture.start.x, y: event.clientY - gesture.start.y };
      changeItem(gesture.itemId, { size: resizedSize(gesture.size, travel) });
    }
  };
  const endGesture = () => setGesture(null);

  const moveByKey = (item: BoardItem, name: string) => (key: string, shift: boolean) => {
    const position = movedByKey(item.position, key, shift);
    if (!position) return false;
    changeItem(item.id, { position });
    setAnnouncement(`${name} moved to ${position.x}, ${position.y}`);
    return true;
  };
  const resizeByKey = (item: BoardItem, name: string) => (key: string, shift: boolean) => {
    const size = resizedByKey(itemSize(item), key, shift);
    if (!size) return false;
    changeItem(item.id, { size });
    setAnnouncement(`${name} resized to ${size.width} by ${size.height}`);
    return true;
  };

  const removeItem = (item: BoardItem, shownItems: readonly BoardItem[]) => {
    if (editing?.itemId === item.id) setEditing(null);
    const index = shownItems.findIndex((candidate) => candidate.id === item.id);
    focusAfterRemoval.current = (shownItems[index + 1] ?? shownItems[index - 1])?.id ?? "";
    setItems(itemsRef.current.filter((candidate) => candidate.id !== item.id));
  };

  const addText = () => {
    if (draftText.trim() === "") return;
    const position = placeNewItem(itemsRef.current, "text");
    setItems([...itemsRef.current, newBoardItem("text", draftText, { position })]);
    setDraftText("");
    setDialog(null);
  };

  const chooseFile = (file: File | null) => {
    setImageFile(file);
    if (!file) return;
    readAsDataUrl(file).then(setImageAddress, (error) =>
      console.error("Failed to read the chosen image", error),
    );
  };

  const addImage = () => {
    if (imageAddress.trim() === "") return;
    if (imageFile && status === "ready") {
      // A copy for the folder; the item keeps the picture inline and never refers to it.
      void saveGeneratedImage(imageFile, {
        fileNamePrefix: mediaPrefixFromFileName(imageFile.name),
        mimeType: imageFile.type,
      }).then((path) => {
        if (path) toast({ title: "Image saved to folder", description: `Stored at ${path}` });
      });
    }
    const position = placeNewItem(itemsRef.current, "image");
    setItems([...itemsRef.current, newBoardItem("image", imageAddress, { position })]);
    setImageAddress("");
    setImageFile(null);
    setDialog(null);
  };

  const saveEdit = () => {
    if (!editing) return;
    const text = editing.text.trim();
    if (text === "") {
      toast({
        title: "Note cannot be empty",
        description: "Please enter some text before saving.",
        variant: "destructive",
      });
      return;
    }
    changeItem(editing.itemId, { content: text });
    setEditing(null);
  };

  const colorItem =
    typeof dialog === "object" && dialog !== null
      ? boardItemsOf(board).find((i) => i.id === dialog.colorFor)
      : undefined;
  const shown = visibleItems(boardItemsOf(board), filter, options);

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3">
      <div ref={toolbarRef} className="flex flex-wrap justify-end gap-2">
        <ToolbarButton
          tooltip="Reset color filters"
          disabled={filter.length === 0}
          onClick={() => setFilter(() => [])}
        >
          <RotateCcw aria-hidden="true" />
          Reset
        </ToolbarButton>
        <ToolbarButton tooltip="Filter by color" onClick={() => setDialog("filter")}>
          <Filter aria-hidden="true" />
          Filter
        </ToolbarButton>
        <ToolbarButton onClick={() => setDialog("text")}>
          <StickyNote aria-hidden="true" />
          Add Text
        </ToolbarButton>
        <ToolbarButton onClick={() => setDialog("image")}>
          <ImagePlus aria-hidden="true" />
          Add Image
        </ToolbarButton>
      </div>

      <div
        data-board-scroll=""
        className="relative min-h-[600px] flex-1 overflow-auto rounded-lg border border-dashed border-border bg-muted/20"
        onPointerMove={movePointer}
        onPointerUp={endGesture}
        onPointerLeave={endGesture}
      >
        <div
          ref={areaRef}
          data-board-area=""
          className="relative min-h-full min-w-full"
          style={drawingAreaSize(boardItemsOf(board))}
        >
          {shown.map((item) => {
            const name = itemName(item, items);
            return (
              <BoardItemCard
                key={item.id}
                item={item}
                name={name}
                onMoveKey={moveByKey(item, name)}
                onResizeKey={resizeByKey(item, name)}
                color={effectiveColor(item, options)}
                dragging={gesture?.kind === "drag" && gesture.itemId === item.id}
                editText={editing?.itemId === item.id ? editing.text : null}
                onPressItem={pressItem(item)}
                onPressResize={pressResize(item)}
                onPickColor={() => setDialog({ colorFor: item.id })}
                onDelete={() => removeItem(item, shown)}
                onStartEdit={() => {
                  if (item.type === "text") setEditing({ itemId: item.id, text: item.content });
                }}
                onEditText={(text) => setEditing({ itemId: item.id, text })}
                onSaveEdit={saveEdit}
                onCancelEdit={() => setEditing(null)}
              />
            );
          })}
        </div>
      </div>
      <p role="status" aria-live="polite" data-board-announcement="" className="sr-only">
        {announcement}
      </p>

      <AddTextDialog
        open={dialog === "text"}
        text={draftText}
        onText={setDraftText}
        onAdd={addText}
        onClose={() => setDialog(null)}
      />
      <AddImageDialog
        open={dialog === "image"}
        address={imageAddress}
        onAddress={setImageAddress}
        onFile={chooseFile}
        onAdd={addImage}
        onClose={() => {
          setImageFile(null);
          setDialog(null);
        }}
      />
      <ColorPickerDialog
        open={colorItem !== undefined}
        options={options}
        current={colorItem ? effectiveColor(colorItem, options) : null}
        onPick={(color) => colorItem && changeItem(colorItem.id, { accentColor: color })}
        onClose={() => setDialog(null)}
      />
      <ColorFilterDialog
        open={dialog === "filter"}
        options={options}
        filter={filter}
        onToggle={(color) => setFilter((colors) => toggleColor(colors, color))}
        onShowAll={() => setFilter(() => [])}
        onClose={() => setDialog(null)}
      />
    </div>
  );
}

// The drawing area reaches past the farthest item, so the board scrolls to every item.
function drawingAreaSize(items: readonly BoardItem[]): { width: number; height: number } {
  let width = 0;
  let height = 0;
  for (const item of items) {
    const size = itemSize(item);
    width = Math.max(width, item.position.x + size.width + 24);
    height = Math.max(height, item.position.y + size.height + 24);
  }
  return { width, height };
}
