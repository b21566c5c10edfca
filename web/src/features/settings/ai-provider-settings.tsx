import { useEffect, useState } from "react";
import { AlertTriangle, CheckCircle2 } from "lucide-react";
import {
  AlertDialog,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "@/components/ui/alert-dialog";
import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { Separator } from "@/components/ui/separator";
import { Spinner } from "@/components/ui/spinner";
import { toast } from "@/components/ui/use-toast";
import {
  IMAGE_MODELS,
  TEXT_MODELS,
  deleteOpenAiKey,
  desktopOnlyNotice,
  formatAiError,
  getOpenAiKeyStatus,
  loadModelSettings,
  saveModelSettings,
  saveOpenAiKey,
  testOpenAiKey,
  type ModelSettings,
} from "@/lib/ai";
import { isDesktopEnvironment, type KeyStatus } from "@/lib/bridge";

type Action = "save" | "test" | "delete" | null;

function KeyControls() {
  const [status, setStatus] = useState<KeyStatus>({ saved: false, masked: null });
  const [loaded, setLoaded] = useState(false);
  const [keyText, setKeyText] = useState("");
  const [action, setAction] = useState<Action>(null);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [replacing, setReplacing] = useState(false);

  useEffect(() => {
    let live = true;
    getOpenAiKeyStatus()
      .then((reply) => {
        if (live) setStatus(reply);
      })
      .catch((error: unknown) => {
        if (live)
          toast({
            title: "Could not read the key status",
            description: formatAiError(error),
            variant: "destructive",
          });
      })
      .finally(() => {
        if (live) setLoaded(true);
      });
    return () => {
      live = false;
    };
  }, []);

  const busy = action !== null;
  const showEntry = !status.saved || replacing;

  const save = async () => {
    setAction("save");
    try {
      const reply = await saveOpenAiKey(keyText);
      setStatus(reply);
      setKeyText("");
      setReplacing(false);
      toast({
        title: "API key saved",
        description: `Stored as ${reply.masked}. Test the connection to confirm it works.`,
      });
    } catch (error) {
      toast({ title: "Could not save the key", description: formatAiError(error), variant: "destructive" });
    } finally {
      setAction(null);
    }
  };

  const test = async () => {
    setAction("test");
    try {
      await testOpenAiKey();
      toast({ title: "Connection works", description: "OpenAI accepted the saved key." });
    } catch (error) {
      toast({ title: "Connection failed", description: formatAiError(error), variant: "destructive" });
    } finally {
      setAction(null);
    }
  };

  const remove = async () => {
    setAction("delete");
    try {
      const reply = await deleteOpenAiKey();
      setStatus(reply);
      setConfirmOpen(false);
      setReplacing(false);
      toast({ title: "API key deleted", description: "Plumea removed the stored key from this computer." });
    } catch (error) {
      toast({ title: "Could not delete the key", description: formatAiError(error), variant: "destructive" });
    } finally {
      setAction(null);
    }
  };

  return (
    <div className="space-y-4">
      <p role="status" aria-live="polite" className="flex flex-wrap items-center gap-2 text-sm">
        <span className="font-medium">Status:</span>
        {!loaded ? (
          <>
            <Spinner /> Checking
          </>
        ) : status.saved ? (
          <>
            <CheckCircle2 className="size-4 text-success" aria-hidden="true" /> Key saved{" "}
            <code className="rounded bg-muted px-1.5 py-0.5 font-mono text-xs">{status.masked}</code>
          </>
        ) : (
          <span>No key saved. AI features stay off until you add one.</span>
        )}
      </p>

      {showEntry ? (
        <div className="space-y-2">
          <Label htmlFor="openai-api-key">{status.saved ? "Replacement key" : "API key"}</Label>
          <Input
            id="openai-api-key"
            type="password"
            autoComplete="off"
            spellCheck={false}
            placeholder="sk-..."
            value={keyText}
            onChange={(event) => setKeyText(event.target.value)}
            aria-describedby="openai-api-key-hint"
          />
          <p id="openai-api-key-hint" className="text-xs text-muted-foreground">
            Create a key in the OpenAI console, under API keys. Plumea clears this field once the key is
            stored.
          </p>
        </div>
      ) : null}

      <div className="flex flex-wrap gap-2">
        {showEntry ? (
          <Button
            onClick={save}
            disabled={busy || keyText.trim() === ""}
            busy={action === "save"}
            busyText="Saving the API key"
          >
            {status.saved ? "Save replacement" : "Save key"}
          </Button>
        ) : null}
        {showEntry && status.saved ? (
          <Button
            variant="outline"
            disabled={busy}
            onClick={() => {
              setReplacing(false);
              setKeyText("");
            }}
          >
            Cancel
          </Button>
        ) : null}
        {status.saved && !replacing ? (
          <>
            <Button
              variant="outline"
              onClick={test}
              disabled={busy}
              busy={action === "test"}
              busyText="Testing the connection"
            >
              Test connection
            </Button>
            <Button variant="outline" disabled={busy} onClick={() => setReplacing(true)}>
              Replace key
            </Button>
            <Button variant="destructive" disabled={busy} onClick={() => setConfirmOpen(true)}>
              Delete key
            </Button>
          </>
        ) : null}
      </div>

      <AlertDialog
        open={confirmOpen}
        onOpenChange={(open) => (action === "delete" ? undefined : setConfirmOpen(open))}
      >
        <AlertDialogContent>
          <AlertDialogHeader>
            <AlertDialogTitle>Delete the saved API key?</AlertDialogTitle>
            <AlertDialogDescription>
              Plumea removes the encrypted key from this computer. AI features stop working until you add a
              key again. Your key stays valid in the OpenAI console, so this does not revoke it.
            </AlertDialogDescription>
          </AlertDialogHeader>
          <AlertDialogFooter>
            <AlertDialogCancel disabled={action === "delete"}>Keep the key</AlertDialogCancel>
            <Button
              variant="destructive"
              disabled={action === "delete"}
              busy={action === "delete"}
              onClick={remove}
            >
              Delete key
            </Button>
          </AlertDialogFooter>
        </AlertDialogContent>
      </AlertDialog>
    </div>
  );
}

function ModelSelect({
  id,
  label,
  placeholder,
  models,
  value,
  onChange,
}: {
  id: string;
  label: string;
  placeholder: string;
  models: readonly string[];
  value: string;
  onChange: (model: string) => void;
}) {
  return (
    <div className="space-y-2">
      <Label htmlFor={id}>{label}</Label>
      <Select value={value} onValueChange={onChange}>
        <SelectTrigger id={id} className="font-mono">
          <SelectValue placeholder={placeholder} />
        </SelectTrigger>
        <SelectContent>
          {models.map((model) => (
            <SelectItem key={model} value={model} className="font-mono">
              {model}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}

function ModelChoice() {
  const [models, setModels] = useState<ModelSettings>(() => loadModelSettings());

  const choose = (change: Partial<ModelSettings>) => {
    const stored = saveModelSettings({ ...loadModelSettings(), ...change });
    setModels(stored);
    toast({ title: "Model saved", description: `Text: ${stored.textModel} · Image: ${stored.imageModel}` });
  };

  return (
    <div className="space-y-4">
      <div className="space-y-1">
        <h3 className="font-medium">Models</h3>
        <p className="text-sm text-muted-foreground">
          Plumea only offers models it has been tested against, and it never switches models for you after a
          failed request.
        </p>
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        <ModelSelect
          id="openai-text-model"
          label="Text model"
          placeholder="Select a text model"
          models={TEXT_MODELS}
          value={models.textModel}
          onChange={(textModel) => choose({ textModel })}
        />
        <ModelSelect
          id="openai-image-model"
          label="Image model"
          placeholder="Select an image model"
          models={IMAGE_MODELS}
          value={models.imageModel}
          onChange={(imageModel) => choose({ imageModel })}
        />
      </div>
      <p className="text-xs text-muted-foreground">
        GPT Image models need a verified OpenAI organization. Plumea reports that plainly if a request is
        refused.
      </p>
    </div>
  );
}

export function AiProviderSettings() {
  const desktop = isDesktopEnvironment();
  return (
    <div className="space-y-6">
      <div className="space-y-1">
        <h3 className="font-medium">OpenAI API key</h3>
        <p className="text-sm text-muted-foreground">
          Plumea encrypts the key and stores it on this computer, outside your workspace folder. It is never
          written to browser storage and never sent anywhere except OpenAI.
        </p>
      </div>
      {desktop ? (
        <KeyControls />
      ) : (
        <div
          role="status"
          className="flex items-start gap-2 rounded-md border border-warning/50 bg-warning/10 p-3 text-sm"
        >
          <AlertTriangle className="mt-0.5 size-4 shrink-0 text-warning" aria-hidden="true" />
          <span>{desktopOnlyNotice}</span>
        </div>
      )}
      <Separator />
      <ModelChoice />
    </div>
  );
}
