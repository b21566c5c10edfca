// Parts of the File System Access API that the DOM typings leave out.

export interface PermissionDescriptorRW {
  mode: "read" | "readwrite";
}

export interface HandlePermissions {
  queryPermission(descriptor: PermissionDescriptorRW): Promise<PermissionState>;
  requestPermission(descriptor: PermissionDescriptorRW): Promise<PermissionState>;
}

export interface PickerWindow {
  showDirectoryPicker?: (options?: { mode?: "read" | "readwrite" }) => Promise<FileSystemDirectoryHandle>;
  showOpenFilePicker?: (options?: {
    multiple?: boolean;
    types?: { description: string; accept: Record<string, string[]> }[];
  }) => Promise<FileSystemFileHandle[]>;
}

export type IterableDirectoryHandle = FileSystemDirectoryHandle & {
  entries(): AsyncIterableIterator<[string, FileSystemHandle]>;
};

export function pickerWindow(): PickerWindow | undefined {
  return typeof window === "undefined" ? undefined : (window as unknown as PickerWindow);
}

export function withPermissions(handle: FileSystemHandle): FileSystemHandle & HandlePermissions {
  return handle as FileSystemHandle & HandlePermissions;
}
