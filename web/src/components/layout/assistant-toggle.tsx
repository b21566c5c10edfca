import { Bot } from "lucide-react";
import { Button } from "@/components/ui/button";
import { Kbd, Tooltip, TooltipContent, TooltipTrigger } from "@/components/ui/tooltip";
import { cn } from "@/lib/utils";

export function AssistantToggle({ isOpen, onToggle }: { isOpen: boolean; onToggle: () => void }) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button
          variant="ghost"
          size="icon"
          aria-label={isOpen ? "Close the assistant panel" : "Open the assistant panel"}
          aria-expanded={isOpen}
          aria-keyshortcuts="Control+J Meta+J"
          className={cn(isOpen && "bg-accent text-primary-text")}
          onClick={onToggle}
        >
          <Bot aria-hidden="true" />
        </Button>
      </TooltipTrigger>
      <TooltipContent className="flex items-center">
        {isOpen ? "Close assistant" : "Open assistant"}
        <Kbd>Ctrl+J</Kbd>
      </TooltipContent>
    </Tooltip>
  );
}
