import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { Label } from "@/components/ui/label";
import { Switch } from "@/components/ui/switch";
import { useEditorSettings } from "@/lib/editor-settings";
import { SettingsFooter } from "./settings-footer";

export function EditorTab() {
  const { settings, setAutoSave } = useEditorSettings();
  return (
    <Card>
      <CardHeader>
        <CardTitle>Editor Settings</CardTitle>
        <CardDescription>Customize your writing experience</CardDescription>
      </CardHeader>
      <CardContent>
        <div className="flex items-center justify-between gap-4">
          <div className="space-y-1">
            <Label htmlFor="auto-save">Auto Save</Label>
            <p id="auto-save-hint" className="text-xs text-muted-foreground">
              Save note changes automatically after you stop typing.
            </p>
          </div>
          <Switch
            id="auto-save"
            aria-describedby="auto-save-hint"
            checked={settings.autoSave}
            onCheckedChange={setAutoSave}
          />
        </div>
      </CardContent>
      <SettingsFooter />
    </Card>
  );
}
