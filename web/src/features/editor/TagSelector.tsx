import { useId } from "react";
import { Check, Tag as TagIcon } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Popover, PopoverContent, PopoverTrigger } from "@/components/ui/popover";
import type { Tag } from "@/lib/storage";

const buttonText = (chosen: readonly Tag[]) =>
  chosen.length === 0 ? "Tags" : chosen.length === 1 ? chosen[0].name : `${chosen.length} tags`;

/** Chooses the note's tags; the list keeps the order of choosing. */
export function TagSelector({
  tags,
  chosen,
  onChange,
}: {
  tags: readonly Tag[];
  chosen: Tag[];
  onChange: (tags: Tag[]) => void;
}) {
  const headingId = useId();
  const toggle = (tag: Tag) =>
    onChange(chosen.some((t) => t.id === tag.id) ? chosen.filter((t) => t.id !== tag.id) : [...chosen, tag]);
  return (
    <Popover>
      <PopoverTrigger asChild>
        <Button variant="outline" size="sm" className="max-w-40">
          <TagIcon aria-hidden /> <span className="truncate">{buttonText(chosen)}</span>
        </Button>
      </PopoverTrigger>
      <PopoverContent align="start" className="w-72" aria-labelledby={headingId}>
        <h2 id={headingId} className="mb-2 text-sm font-semibold">
          Select Tags
        </h2>
        {/* Toggle buttons, not menu items: the popover is a dialog, not a menu. */}
        <div role="group" aria-labelledby={headingId} className="grid grid-cols-2 gap-1">
          {tags.map((tag) => {
            const isChosen = chosen.some((t) => t.id === tag.id);
            return (
              <button
                key={tag.id}
                type="button"
                aria-pressed={isChosen}
                onClick={() => toggle(tag)}
                className="flex min-h-8 items-center gap-2 rounded-md px-2 text-left text-sm outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
              >
                <span
                  aria-hidden
                  className="size-2.5 shrink-0 rounded-full"
                  style={{ backgroundColor: tag.color }}
                />
                <span className="truncate">{tag.name}</span>
                {isChosen ? <Check aria-hidden className="ml-auto size-4" /> : null}
              </button>
            );
          })}
        </div>
      </PopoverContent>
    </Popover>
  );
}
