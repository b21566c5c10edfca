import { useState } from "react";
import { ArrowLeft, X } from "lucide-react";
import { useLocation, useNavigate } from "react-router";
import { goBack } from "@/components/layout/go-back";
import { SkipLinks } from "@/components/layout/skip-links";
import { Button } from "@/components/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/components/ui/card";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/components/ui/tabs";
import { AboutTab } from "./about-tab";
import { AiProviderSettings } from "./ai-provider-settings";
import { AppearanceTab } from "./appearance-tab";
import { DataCard } from "./data-card";
import { EditorTab } from "./editor-tab";
import { TagManager } from "./tag-manager";

export interface SettingsLinkState {
  tab?: string;
}

const tabs = [
  { value: "appearance", label: "Appearance" },
  { value: "editor", label: "Editor" },
  { value: "tags", label: "Tags" },
  { value: "ai-data", label: "AI & Data" },
  { value: "about", label: "About" },
];

function AiDataTab() {
  return (
    <div className="space-y-6">
      <Card>
        <CardHeader>
          <CardTitle>AI provider</CardTitle>
          <CardDescription>Connect OpenAI and choose the models Plumea uses.</CardDescription>
        </CardHeader>
        <CardContent>
          <AiProviderSettings />
        </CardContent>
      </Card>
      <DataCard />
    </div>
  );
}

/** Settings fill the window on their own, without the application header and its shortcuts. */
export function SettingsPage() {
  const navigate = useNavigate();
  // A link may open a given tab ("Add a key in Settings" opens AI & Data).
  const asked = (useLocation().state as SettingsLinkState | null)?.tab;
  const [tab, setTab] = useState(() => (tabs.some((entry) => entry.value === asked) ? asked! : "appearance"));

  return (
    <div className="h-full overflow-y-auto bg-background">
      <SkipLinks />
      <main
        id="main-content"
        tabIndex={-1}
        className="mx-auto flex max-w-[64rem] flex-col gap-6 p-4 outline-none focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-ring sm:p-6"
      >
        <div className="flex items-center gap-2">
          <Button variant="ghost" size="icon" aria-label="Go back" onClick={() => goBack(navigate)}>
            <ArrowLeft aria-hidden="true" />
          </Button>
          <h1 className="flex-1 text-2xl font-bold">Settings</h1>
          <Button variant="ghost" size="icon" aria-label="Close settings" onClick={() => goBack(navigate)}>
            <X aria-hidden="true" />
          </Button>
        </div>
        <Tabs value={tab} onValueChange={setTab}>
          <TabsList className="grid h-auto w-full grid-cols-2 sm:grid-cols-5">
            {tabs.map((entry) => (
              <TabsTrigger key={entry.value} value={entry.value}>
                {entry.label}
              </TabsTrigger>
            ))}
          </TabsList>
          <TabsContent value="appearance">
            <AppearanceTab />
          </TabsContent>
          <TabsContent value="editor">
            <EditorTab />
          </TabsContent>
          <TabsContent value="tags">
            <TagManager />
          </TabsContent>
          <TabsContent value="ai-data">
            <AiDataTab />
          </TabsContent>
          <TabsContent value="about">
            <AboutTab />
          </TabsContent>
        </Tabs>
      </main>
    </div>
  );
}
