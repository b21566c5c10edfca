import { useMemo, useState } from "react";
import { format } from "date-fns";
import { CalendarDays, Clock, Pencil, Plus, Trash2 } from "lucide-react";
import { Group, Panel, Separator, useDefaultLayout } from "react-resizable-panels";
import { AppLayout } from "@/components/layout/app-layout";
import { useIsMobile } from "@/components/layout/use-is-mobile";
import { atLeast, useMeasuredWidth } from "@/components/list-detail";
import { Button } from "@/components/ui/button";
import { Calendar } from "@/components/ui/calendar";
import { useConfirm } from "@/components/ui/confirm-dialog";
import { readableText } from "@/components/ui/readable-color";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { useTheme } from "@/lib/appearance";
import { usePublishWorkspaceFocus, type FocusTarget } from "@/lib/focus";
import { useNotes, type Note } from "@/lib/storage";
import { readTypedTime } from "@/lib/time/typedTime";
import { EventDialog, type EventFields } from "./EventDialog";
import { eventInstant, eventsOnDay, eventTime, excerpt, noonOf, timeField, upcomingEvents } from "./events";

type Tab = "upcoming" | "selected";

const DEFAULT_TIME = "12:00";
const emptyFields = (): EventFields => ({ title: "", content: "", time: DEFAULT_TIME });
const dayText = (day: Date) => format(day, "MMMM d, yyyy");

// The event card's own surface in each mode: a tag chip's text is made readable against it.
export const CARD_SURFACE = { midnight: "#18181b", light: "#ffffff" } as const;

function EventCard({ note, onEdit, onDelete }: { note: Note; onEdit: () => void; onDelete: () => void }) {
  const time = eventTime(note);
  const surface = CARD_SURFACE[useTheme().settings.mode];
  return (
    <li className="rounded-lg border border-border bg-card p-3" data-testid="calendar-event">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <h3 className="truncate font-medium">{note.title}</h3>
          {time ? (
            <p className="flex items-center gap-1 text-xs text-muted-foreground">
              <Clock className="size-3" aria-hidden />
              {format(time, "h:mm a")}
            </p>
          ) : null}
        </div>
        <div className="flex shrink-0 gap-1">
          <Button
            variant="ghost"
            size="icon"
            className="size-7"
            aria-label={`Edit ${note.title}`}
            onClick={onEdit}
          >
            <Pencil />
          </Button>
          <Button
            variant="ghost"
            size="icon"
            className="size-7"
            aria-label={`Delete ${note.title}`}
            onClick={onDelete}
          >
            <Trash2 />
          </Button>
        </div>
      </div>
      {note.content ? (
        <p className="mt-2 text-sm break-words text-muted-foreground">{excerpt(note.content)}</p>
      ) : null}
      {note.tags.length > 0 ? (
        <div className="mt-2 flex flex-wrap gap-1">
          {note.tags.map((tag) => (
            <span
              key={tag.id}
              className="rounded-full px-2 py-0.5 text-xs"
              style={{
                color: readableText(tag.color, tag.color, surface),
                backgroundColor: `${tag.color}30`,
              }}
            >
              {tag.name}
            </span>
          ))}
        </div>
      ) : null}
    </li>
  );
}

/** The workspace's notes as dated events: each note sits on the day and time it was created. */
export function CalendarPage() {
  const { notes, addNote, updateNote, deleteNote, ensureNoteBody } = useNotes();
  const [selectedDay, setSelectedDay] = useState<Date | null>(null);
  const [tab, setTab] = useState<Tab>("upcoming");
  const [dialog, setDialog] = useState<"add" | "edit" | null>(null);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [fields, setFields] = useState<EventFields>(emptyFields);
  const layout = useDefaultLayout({ id: "plumea-calendar-panes", storage: localStorage });
  // Each pane keeps a share of the width and a floor in px, whichever is wider.
  const [panesRef, panesWidth] = useMeasuredWidth();
  const isNarrow = useIsMobile();
  const confirm = useConfirm();

  const focus = useMemo<FocusTarget>(
    () => ({
      kind: "calendar",
      date: selectedDay ? format(selectedDay, "yyyy-MM-dd") : null,
      eventPath: dialog === "edit" ? editingId : null,
    }),
    [selectedDay, dialog, editingId],
  );
  usePublishWorkspaceFocus(focus);

  const selectToday = () => {
    setSelectedDay(noonOf(new Date()));
    setTab("selected");
  };

  const openAdd = () => {
    if (!selectedDay) selectToday();
    setFields((current) => (current.time === "" ? { ...current, time: DEFAULT_TIME } : current));
    setDialog("add");
  };

  const chooseDay = (day: Date | undefined) => {
    if (!day) {
      setSelectedDay(null);
      setTab("upcoming");
      return;
    }
    setSelectedDay(noonOf(day));
    setTab("selected");
  };

  const startEdit = async (listed: Note) => {
    // The dialog edits the note's text: a note listed before its body arrived is read first.
    const note = listed.bodyPending ? await ensureNoteBody(listed.id).catch(() => null) : listed;
    if (!note) return;
    const time = eventTime(note);
    if (time) setSelectedDay(noonOf(time));
    setTab("selected");
    setFields({ title: note.title, content: note.content, time: timeField(note) });
    setEditingId(note.id);
    setDialog("edit");
  };

  const closeEdit = () => {
    setDialog(null);
    setEditingId(null);
    setFields({ title: "", content: "", time: "" });
  };

  const remove = async (note: Note) => {
    if (!(await confirm.ask("Are you sure you want to delete this event?"))) return;
    // The store keeps the note when it cannot delete it; the lists then still show it.
    deleteNote(note.id).catch((error: unknown) => console.error("Failed to delete the event", error));
  };

  const submit = async () => {
    const time = readTypedTime(fields.time);
    if (!fields.title.trim() || !selectedDay || !time.readable) return;
    const createdAt = eventInstant(selectedDay, time.value);
    try {
      if (dialog === "add") {
        await addNote({ title: fields.title, content: fields.content, tags: [], isPinned: false, createdAt });
        setFields({ title: "", content: "", time: "" });
        setDialog(null);
      } else if (editingId) {
        await updateNote(editingId, { title: fields.title, content: fields.content, createdAt });
        closeEdit();
      }
    } catch (error) {
      // The dialog stays open with its fields; the store holds what it could write.
      console.error("Failed to save the event", error);
    }
  };

  const dayEvents = selectedDay ? eventsOnDay(notes, selectedDay) : [];
  const upcoming = upcomingEvents(notes, new Date());

  const eventList = (events: Note[], empty: string) =>
    events.length === 0 ? (
      <div className="flex flex-col items-center gap-1 p-6 text-center text-sm text-muted-foreground">
        <p>{empty}</p>
        <Button variant="link" className="text-foreground underline" onClick={openAdd}>
          Add an event
        </Button>
      </div>
    ) : (
      <ul className="flex flex-col gap-2">
        {events.map((note) => (
          <EventCard
            key={note.id}
            note={note}
            onEdit={() => void startEdit(note)}
            onDelete={() => void remove(note)}
          />
        ))}
      </ul>
    );

  const dialogDay = selectedDay ? dayText(selectedDay) : "Selected Date";

  const monthPane = (
    <div className="flex flex-col items-center gap-2 p-3">
      <div className="calendar-wrapper">
        <Calendar mode="single" selected={selectedDay ?? undefined} onSelect={chooseDay} />
      </div>
      <p className="font-medium">{selectedDay ? dayText(selectedDay) : "Select a date"}</p>
      <p className="text-xs text-muted-foreground">Click on a date to view or add events</p>
    </div>
  );
  const eventsPane = (
    <div className="p-3">
      <Tabs value={tab} onValueChange={(value) => setTab(value as Tab)}>
        <TabsList className="self-start">
          <TabsTrigger value="upcoming">Upcoming</TabsTrigger>
          {selectedDay ? <TabsTrigger value="selected">Selected Date</TabsTrigger> : null}
        </TabsList>
        <TabsContent value="upcoming" className="flex flex-col gap-3">
          <h2 className="text-base font-semibold">Upcoming Events</h2>
          {eventList(upcoming, "No upcoming events")}
        </TabsContent>
        {selectedDay ? (
          <TabsContent value="selected" className="flex flex-col gap-3">
            <h2 className="text-base font-semibold">Events for {dayText(selectedDay)}</h2>
            {eventList(dayEvents, "No events for this date")}
          </TabsContent>
        ) : null}
      </Tabs>
    </div>
  );

  return (
    <AppLayout>
      <div className="flex h-full min-h-0 flex-col">
        <div className="flex flex-wrap items-center justify-between gap-2 border-b border-border p-3">
          <h1 className="flex items-center gap-2 text-lg font-semibold">
            <CalendarDays className="size-5" aria-hidden />
            Calendar
          </h1>
          <div className="flex gap-2">
            <Button variant="outline" size="sm" onClick={selectToday}>
              Today
            </Button>
            <Button size="sm" onClick={openAdd}>
              <Plus aria-hidden />
              Add Event
            </Button>
          </div>
        </div>
        {isNarrow ? (
          // A narrow window stacks the month above the events in one scrolling column.
          <div className="min-h-0 flex-1 overflow-y-auto">
            <div className="border-b border-border">{monthPane}</div>
            {eventsPane}
          </div>
        ) : (
          <div ref={panesRef} className="flex min-h-0 flex-1">
            <Group
              orientation="horizontal"
              id="plumea-calendar-panes"
              defaultLayout={layout.defaultLayout}
              onLayoutChanged={layout.onLayoutChanged}
              className="min-h-0 flex-1"
            >
              <Panel id="month" defaultSize="30%" minSize={atLeast(24, 320, panesWidth)}>
                <div className="h-full overflow-y-auto border-r border-border">{monthPane}</div>
              </Panel>
              <Separator className="w-1.5 bg-transparent hover:bg-border data-[separator=active]:bg-primary/40" />
              <Panel id="events" defaultSize="70%" minSize={atLeast(28, 300, panesWidth)}>
                <div className="h-full overflow-y-auto">{eventsPane}</div>
              </Panel>
            </Group>
          </div>
        )}
      </div>
      <EventDialog
        mode="add"
        open={dialog === "add"}
        title={`Add Event for ${dialogDay}`}
        fields={fields}
        onFieldsChange={setFields}
        onCancel={() => setDialog(null)}
        onSubmit={() => void submit()}
      />
      <EventDialog
        mode="edit"
        open={dialog === "edit"}
        title={`Edit Event for ${dialogDay}`}
        fields={fields}
        onFieldsChange={setFields}
        onCancel={closeEdit}
        onSubmit={() => void submit()}
      />
      {confirm.element}
    </AppLayout>
  );
}
