/** The natural size of an image given as a URL; fails when the image cannot be decoded. */
export function imageSize(url: string): Promise<{ width: number; height: number }> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve({ width: image.naturalWidth, height: image.naturalHeight });
    image.onerror = () => reject(new Error('INVALID_INPUT'));
    image.src = url;
  });
}
