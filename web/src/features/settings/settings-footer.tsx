import { useEffect, useRef } from "react";
import { useNavigate } from "react-router";
import { goBack } from "@/components/layout/go-back";
import { Button } from "@/components/ui/button";
import { CardFooter } from "@/components/ui/card";
import { toast } from "@/components/ui/use-toast";
import { useTheme } from "@/lib/appearance";
import { useEditorSettings } from "@/lib/editor-settings";

/** Every setting is stored when it changes; "Save Changes" only confirms and goes back. */
export function SettingsFooter() {
  const { resetToDefaults } = useTheme();
  const { resetEditorSettings } = useEditorSettings();
  const navigate = useNavigate();
  // Goes back once, and not at all when the user has left the page before the delay ends.
  const backTimer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(backTimer.current), []);
  return (
    <CardFooter className="justify-end gap-2 border-t border-border pt-6">
      <Button
        variant="outline"
        onClick={() => {
          resetToDefaults();
          resetEditorSettings();
        }}
      >
        Reset
      </Button>
      <Button
        onClick={() => {
          toast({ title: "Settings saved", description: "Your settings have been updated successfully." });
          window.clearTimeout(backTimer.current);
          backTimer.current = window.setTimeout(() => goBack(navigate), 1000);
        }}
      >
        Save Changes
      </Button>
    </CardFooter>
  );
}
