import { Check } from "lucide-react";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { Label } from "@/components/ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { Switch } from "@/components/ui/switch";
import { useTheme, type FontFamilyId, type FontSize } from "@/lib/appearance";
import { cn } from "@/lib/utils";
import { SettingsFooter } from "./settings-footer";

const fontSizes: { value: FontSize; label: string }[] = [
  { value: "small", label: "Small" },
  { value: "medium", label: "Medium" },
  { value: "large", label: "Large" },
];

export function AppearanceTab() {
  const {
    settings,
    setThemeMode,
    setAccentColor,
    setFontFamily,
    setFontSize,
    setAnimations,
    availableThemes,
    availableAccentColors,
    availableFonts,
  } = useTheme();
  const knownFont = availableFonts.some((font) => font.id === settings.fontFamily);
  const knownSize = fontSizes.some((size) => size.value === settings.fontSize);

  return (
    <Card>
      <CardHeader>
        <CardTitle>Theme Settings</CardTitle>
        <CardDescription>Customize how Plumea looks</CardDescription>
      </CardHeader>
      <CardContent className="space-y-8">
        <section aria-labelledby="theme-selection" className="space-y-3">
          <h3 id="theme-selection" className="text-sm font-medium">
            Theme Selection
          </h3>
          <div className="grid gap-3 sm:grid-cols-2">
            {availableThemes.map((theme) => {
              const selected = settings.mode === theme.mode;
              return (
                <button
                  key={theme.mode}
                  type="button"
                  aria-pressed={selected}
                  onClick={() => setThemeMode(theme.mode)}
                  className={cn(
                    "flex items-start gap-3 rounded-lg border-2 border-border p-4 text-left transition-colors hover:bg-accent",
                    selected && "border-primary",
                  )}
                >
                  <span
                    aria-hidden="true"
                    className="size-10 shrink-0 rounded-md border border-border"
                    style={{ backgroundColor: theme.swatch }}
                  />
                  <span className="space-y-1">
                    <span className="flex items-center gap-2 font-medium">
                      {theme.name}
                      {selected ? <span className="text-xs text-primary-text">Selected</span> : null}
                    </span>
                    <span className="block text-sm text-muted-foreground">{theme.description}</span>
                  </span>
                </button>
              );
            })}
          </div>
        </section>

        <section aria-labelledby="accent-color" className="space-y-3">
          <h3 id="accent-color" className="text-sm font-medium">
            Accent Color
          </h3>
          <div className="flex flex-wrap gap-3">
            {availableAccentColors.map((accent) => {
              const selected = settings.accentColor === accent.color;
              return (
                <button
                  key={accent.color}
                  type="button"
                  title={accent.name}
                  aria-label={`Use ${accent.name} accent color`}
                  aria-pressed={selected}
                  onClick={() => setAccentColor(accent.color)}
                  className={cn(
                    "flex size-10 items-center justify-center rounded-full border-2 border-transparent text-white",
                    selected && "border-foreground",
                  )}
                  style={{ backgroundColor: accent.hexValue }}
                >
                  {selected ? <Check className="size-5" aria-hidden="true" /> : null}
                </button>
              );
            })}
          </div>
        </section>

        <div className="grid gap-6 sm:grid-cols-2">
          <div className="space-y-2">
            <Label htmlFor="interface-font">Interface Font</Label>
            <Select
              value={knownFont ? settings.fontFamily : ""}
              onValueChange={(id) => setFontFamily(id as FontFamilyId)}
            >
              <SelectTrigger id="interface-font">
                <SelectValue placeholder="Select a font" />
              </SelectTrigger>
              <SelectContent>
                {availableFonts.map((font) => (
                  <SelectItem key={font.id} value={font.id} style={{ fontFamily: font.stack }}>
                    {font.name}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
            <p className="text-xs text-muted-foreground">
              Sets the font for the whole interface. The Plumea wordmark always stays on Poppins.
            </p>
          </div>
          <div className="space-y-2">
            <Label htmlFor="font-size">Font Size</Label>
            <Select
              value={knownSize ? settings.fontSize : ""}
              onValueChange={(size) => setFontSize(size as FontSize)}
            >
              <SelectTrigger id="font-size">
                <SelectValue placeholder="Select font size" />
              </SelectTrigger>
              <SelectContent>
                {fontSizes.map((size) => (
                  <SelectItem key={size.value} value={size.value}>
                    {size.label}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
        </div>

        <div className="flex items-center justify-between gap-4">
          <div className="space-y-1">
            <Label htmlFor="enable-animations">Enable Animations</Label>
            <p id="enable-animations-hint" className="text-xs text-muted-foreground">
              Turn this off to stop transitions and entrance animations.
            </p>
          </div>
          <Switch
            id="enable-animations"
            aria-describedby="enable-animations-hint"
            checked={settings.animations !== false}
            onCheckedChange={setAnimations}
          />
        </div>
      </CardContent>
      <SettingsFooter />
    </Card>
  );
}
